/*
 * Turns stats rows into a JSON array with one object per row, in row order. Each grouping key
 * holds its text only when the grouping uses it, and a negative median or p95 is written as null.
 */
#include "history/ReportJson.h"

namespace overta::history {

using json = nlohmann::ordered_json;

json StatsJson(const std::vector<StatsRow>& rows, StatsGrouping by) {
    json out = json::array();
    const auto key = [](bool grouped, const std::string& value) { return grouped ? json(value) : json(nullptr); };
    for (const auto& s : rows)
        out.push_back({{"day", key(by.day, s.day)},
                       {"station", key(by.station, s.station)},
                       {"firmware", key(by.firmware, s.firmware)},
                       {"runs", s.runs},
                       {"passed", s.passed},
                       {"passRate", s.PassRate()},
                       {"retries", s.retries},
                       {"medianMs", s.medianMs >= 0 ? json(s.medianMs) : json(nullptr)},
                       {"p95Ms", s.p95Ms >= 0 ? json(s.p95Ms) : json(nullptr)}});
    return out;
}

}  // namespace overta::history
