// Stats grouped by fewer keys than `ovhistory stats` uses: the line page
// shows the yield per firmware (all stations and days together) and per day.
// A median or a percentile cannot be made from the medians of smaller
// groups, so the runs are grouped again from the store, by the same
// accumulator and the readers' one verdict rule as ComputeStats.
#pragma once

#include "history/HistoryStore.h"
#include "history/RunStats.h"

#include <optional>
#include <string>
#include <vector>

namespace overta::history {

// The keys a stats row is grouped by. A key not grouped on is empty in the
// rows (and null in their JSON).
struct StatsGrouping {
    bool day = true;
    bool station = true;
    bool firmware = true;

    friend bool operator==(const StatsGrouping&, const StatsGrouping&) = default;
};

// "day,station,firmware" or any of them, comma-separated, each once;
// nothing for another text.
std::optional<StatsGrouping> ParseStatsGrouping(const std::string& text);

// With every key grouped on, the same rows as ComputeStats.
std::vector<StatsRow> ComputeGroupedStats(HistoryStore& store, const RunFilter& filter, const std::string& thisStation,
                                          StatsGrouping by);

}  // namespace overta::history
