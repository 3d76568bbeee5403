/*
 * Reads a line-page view's URL parameters into a PageQuery in one pass and refuses the whole query
 * at the first bad parameter, with a one-line reason. Each name is checked against the view it
 * belongs to, so limit reaches only Runs and by only Stats. Day and from/to fill the same filter
 * bounds, and the checks that span several parameters run after the loop.
 */
#include "history/LinePageQuery.h"

#include "history/RunRecord.h"

#include <algorithm>
#include <array>

namespace overta::history {

namespace {

constexpr std::int64_t kDayMs = 24LL * 60 * 60 * 1000;

bool KnownVerdict(const std::string& verdict) {
    static constexpr std::array kVerdicts{kVerdictPass, kVerdictFail, kVerdictHalted, kVerdictInterrupted,
                                          kVerdictStarted};
    // The comparison is by exact text, so case matters and "PASS" is refused.
    return std::any_of(kVerdicts.begin(), kVerdicts.end(), [&](const char* v) { return verdict == v; });
}

// 1..kMostLimit in plain decimal digits.
bool ReadLimit(const std::string& text, int& limit) {
    // Allowing at most three digits keeps std::stoi from throwing on an overlong number; "0"
    // passes this check and is refused by the range test below.
    if (text.empty() || text.size() > 3 || !std::all_of(text.begin(), text.end(), [](char c) {
            return c >= '0' && c <= '9';
        }))
        return false;
    limit = std::stoi(text);
    return limit >= 1 && limit <= PageQuery::kMostLimit;
}

}  // namespace

std::string ParsePageQuery(const QueryParameters& parameters, PageView view, PageQuery& out) {
    PageQuery query;
    std::vector<std::string> seen;
    bool day = false, range = false;
    for (const auto& [name, value] : parameters) {
        // A repeated name is refused even when its value is empty.
        if (std::find(seen.begin(), seen.end(), name) != seen.end()) return name + " is given more than once";
        seen.push_back(name);
        if (name == "station") {
            query.filter.station = value;
        } else if (name == "unit") {
            query.filter.unit = value;
        } else if (name == "firmware") {
            query.filter.firmware = value;
        } else if (name == "verdict") {
            if (!value.empty() && !KnownVerdict(value))
                return "verdict takes pass, fail, halted, interrupted or started";
            query.filter.verdict = value;
        } else if (name == "day") {
            // An empty day is skipped without marking day as given, so "day=" together with
            // from/to is not refused.
            if (value.empty()) continue;
            std::int64_t start = 0;
            // The round trip refuses a date the calendar lacks (2026-02-30).
            if (value.size() != 10 || !ParseTimestamp(value, start) || DayOf(start) != value)
                return "day takes a UTC date, YYYY-MM-DD";
            query.filter.from = start;
            // The range is half-open: to is from plus 86 400 000 ms, the start of the next UTC
            // day.
            query.filter.to = start + kDayMs;
            day = true;
        } else if (name == "from" || name == "to") {
            if (value.empty()) continue;
            std::int64_t at = 0;
            if (!ParseTimestamp(value, at)) return name + " takes YYYY-MM-DD or YYYY-MM-DDTHH:MM[:SS] (UTC)";
            (name == "from" ? query.filter.from : query.filter.to) = at;
            range = true;
        } else if (name == "limit" && view == PageView::Runs) {
            if (!ReadLimit(value, query.limit))
                return "limit takes a number of runs from 1 to " + std::to_string(PageQuery::kMostLimit);
        } else if (name == "by" && view == PageView::Stats) {
            const auto by = ParseStatsGrouping(value);
            if (!by) return "by takes day, station and firmware, comma-separated, each at most once";
            query.by = *by;
        } else {
            return "unknown parameter: " + name;
        }
    }
    if (day && range) return "day and from/to cannot be given together";
    // A bound of 0 means it is not set, so only two given bounds are compared; equal bounds would
    // select nothing and are refused too.
    if (query.filter.from != 0 && query.filter.to != 0 && query.filter.from >= query.filter.to)
        return "from must be before to";
    // out is written only on success; a refused query leaves it as it was.
    out = std::move(query);
    return {};
}

}  // namespace overta::history
