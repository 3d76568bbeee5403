/*
 * Groups shown runs by day, station and firmware into StatsRows. ComputeStats passes each stats
 * input through SelectedVerdict into StatsAccumulator::Add, which counts runs, passes and retries
 * and collects durations. Rows then takes each group's nearest-rank median and 95th percentile and
 * sorts the rows.
 */
#include "history/RunStats.h"

#include "history/RunOwner.h"

#include <algorithm>
#include <tuple>

namespace overta::history {

std::int64_t NearestRank(std::vector<std::int64_t>& values, int percent) {
    if (values.empty()) return -1;
    const std::size_t n = values.size();
    // rank = ceil(p/100 * n), 1-based; at least 1.
    std::size_t rank = (static_cast<std::size_t>(percent) * n + 99) / 100;
    // A percent of 0 gives rank 0, which is lifted to the smallest value.
    if (rank == 0) rank = 1;
    auto at = values.begin() + static_cast<std::ptrdiff_t>(rank - 1);
    // Only the value at the rank is put in its sorted place, which is why values is reordered.
    std::nth_element(values.begin(), at, values.end());
    return *at;
}

void StatsAccumulator::Add(const StatsInput& run, bool passed) {
    // One key text reused across calls: a million runs, a handful of groups.
    key_.assign(run.day);
    // The separator keeps ('ab','c') apart from ('a','bc').
    key_ += '\x1f';
    key_ += run.station;
    key_ += '\x1f';
    key_ += run.firmware;
    auto it = groups_.find(key_);
    if (it == groups_.end()) {
        Group group;
        group.row.day = run.day;
        group.row.station = run.station;
        group.row.firmware = run.firmware;
        it = groups_.emplace(key_, std::move(group)).first;
    }
    Group& g = it->second;
    ++g.row.runs;
    if (passed) ++g.row.passed;
    g.row.retries += run.retries;
    // Runs without a duration count above but stay out of the percentiles.
    if (run.durationMs >= 0) g.durations.push_back(run.durationMs);
}

std::vector<StatsRow> StatsAccumulator::Rows() {
    std::vector<StatsRow> rows;
    rows.reserve(groups_.size());
    for (auto& [key, g] : groups_) {
        g.row.medianMs = NearestRank(g.durations, 50);
        g.row.p95Ms = NearestRank(g.durations, 95);
        rows.push_back(g.row);
    }
    // The map's order is arbitrary, so the rows are sorted for a stable output.
    std::sort(rows.begin(), rows.end(), [](const StatsRow& a, const StatsRow& b) {
        return std::tie(a.day, a.station, a.firmware) < std::tie(b.day, b.station, b.firmware);
    });
    return rows;
}

std::vector<StatsRow> ComputeStats(HistoryStore& store, const RunFilter& filter, const std::string& thisStation) {
    StatsAccumulator stats;
    store.ForEachStatsInput(filter, [&](const StatsInput& run) {
        const auto shown = SelectedVerdict(filter, run.verdict, run.station, run.pid, run.processStart, thisStation);
        // A run that SelectedVerdict hides is not counted at all.
        if (shown) stats.Add(run, *shown == kVerdictPass);
    });
    return stats.Rows();
}

}  // namespace overta::history
