// `ovhistory stats`: per day (UTC), station and firmware, the number of runs,
// how many passed, the retries they needed and the median and 95th
// percentile of their durations. Percentiles are nearest-rank (the smallest
// duration with at least p% of the group's durations at or below it), so
// every figure is a duration some run really took. Runs that never ended
// count as runs but have no duration.
#pragma once

#include "history/HistoryStore.h"

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace overta::history {

struct StatsRow {
    std::string day;
    std::string station;
    std::string firmware;
    std::int64_t runs = 0;
    std::int64_t passed = 0;
    std::int64_t retries = 0;
    std::int64_t medianMs = -1;  // -1: no run of the group ended
    std::int64_t p95Ms = -1;

    double PassRate() const { return runs > 0 ? static_cast<double>(passed) / static_cast<double>(runs) : 0.0; }
    friend bool operator==(const StatsRow&, const StatsRow&) = default;
};

// Nearest-rank percentile of `values` (reordered); -1 when empty.
std::int64_t NearestRank(std::vector<std::int64_t>& values, int percent);

class StatsAccumulator {
public:
    // `passed`: the run's verdict, as shown, is "pass".
    void Add(const StatsInput& run, bool passed);
    // Sorted by day, station, firmware.
    std::vector<StatsRow> Rows();

private:
    struct Group {
        StatsRow row;
        std::vector<std::int64_t> durations;
    };
    std::unordered_map<std::string, Group> groups_;
    std::string key_;
};

// The runs `filter` selects by the readers' one rule (SelectedVerdict, as
// seen from `thisStation`), grouped.
std::vector<StatsRow> ComputeStats(HistoryStore& store, const RunFilter& filter, const std::string& thisStation);

}  // namespace overta::history
