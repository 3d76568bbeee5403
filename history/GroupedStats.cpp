/*
 * Parses which keys stats are grouped by and recomputes the rows from the store with that
 * grouping. Each run that has a selected verdict is copied, its ungrouped keys are emptied, and it
 * is added to one accumulator. Runs whose kept keys match therefore fall into the same row.
 */
#include "history/GroupedStats.h"

#include "history/RunOwner.h"

namespace overta::history {

std::optional<StatsGrouping> ParseStatsGrouping(const std::string& text) {
    // Every key starts ungrouped and is set only when the text names it.
    StatsGrouping by{false, false, false};
    std::size_t start = 0;
    for (;;) {
        const std::size_t comma = text.find(',', start);
        const std::string key = text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        bool* which = key == "day" ? &by.day : key == "station" ? &by.station : key == "firmware" ? &by.firmware : nullptr;
        // An unknown key, an empty key ("" or a trailing comma), or a key named twice rejects the
        // whole text; for example "day,day" gives nullopt.
        if (which == nullptr || *which) return std::nullopt;
        *which = true;
        if (comma == std::string::npos) return by;
        start = comma + 1;
    }
}

std::vector<StatsRow> ComputeGroupedStats(HistoryStore& store, const RunFilter& filter, const std::string& thisStation,
                                          StatsGrouping by) {
    StatsAccumulator stats;
    StatsInput keyed;
    store.ForEachStatsInput(filter, [&](const StatsInput& run) {
        const auto shown = SelectedVerdict(filter, run.verdict, run.station, run.pid, run.processStart, thisStation);
        // A run with no verdict under the filter is left out of every row.
        if (!shown) return;
        keyed = run;
        // An emptied key is equal across all runs: with only firmware kept, every day and station
        // of one firmware go into one row.
        if (!by.day) keyed.day.clear();
        if (!by.station) keyed.station.clear();
        if (!by.firmware) keyed.firmware.clear();
        stats.Add(keyed, *shown == kVerdictPass);
    });
    return stats.Rows();
}

}  // namespace overta::history
