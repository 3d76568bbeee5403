/*
 * Builds the line page's views from a HistoryStore's List, Find and ForEach calls, with each run's
 * verdict decided by SelectedVerdict or ShownVerdict as seen from thisStation. LatestRuns widens
 * its time window until it has enough runs, then reads their full records newest first.
 * StationBoard keeps each station's newest start time between refreshes, so each refresh asks only
 * for the latest rows.
 */
#include "history/LinePageViews.h"

#include "history/RunOwner.h"

#include <algorithm>
#include <iterator>

namespace overta::history {

namespace {

constexpr std::int64_t kDayMs = 24LL * 60 * 60 * 1000;
// How far LatestRuns looks back before it asks for every run.
constexpr std::int64_t kLookBackMs[] = {kDayMs, 7 * kDayMs, 30 * kDayMs, 365 * kDayMs};

// The runs the filter selects, each with its verdict as shown.
std::vector<std::pair<RunSummary, std::string>> Selected(HistoryStore& store, const RunFilter& filter,
                                                         const std::string& thisStation) {
    std::vector<std::pair<RunSummary, std::string>> runs;
    for (auto& r : store.List(filter)) {
        // A run whose shown verdict does not match the filter comes back empty and is dropped, so
        // the count reflects only what is shown.
        auto shown = SelectedVerdict(filter, r.verdict, r.station, r.pid, r.processStart, thisStation);
        if (shown) runs.emplace_back(std::move(r), std::move(*shown));
    }
    return runs;
}

}  // namespace

std::vector<RunRecord> LatestRuns(HistoryStore& store, const RunFilter& filter, int limit, std::int64_t nowMs,
                                  const std::string& thisStation) {
    // A limit of 0 or less wants nothing: the first window already satisfies it, and no record is
    // read.
    const std::size_t wanted = limit > 0 ? static_cast<std::size_t>(limit) : 0;
    std::vector<std::pair<RunSummary, std::string>> runs;
    bool read = false;
    if (filter.from == 0 && filter.to == 0) {
        for (const std::int64_t back : kLookBackMs) {
            RunFilter recent = filter;
            recent.from = nowMs - back;  // no upper end: a station whose clock runs ahead is still seen
            runs = Selected(store, recent, thisStation);
            // With limit 50, 12 runs in the last day and 80 in the last week, the week's list is
            // kept; if even a year holds fewer than 50, the whole filter is read below.
            if (runs.size() >= wanted) {
                read = true;
                break;
            }
        }
    }
    if (!read) runs = Selected(store, filter, thisStation);

    std::vector<RunRecord> latest;
    // The oldest runs are skipped: 80 runs with limit 50 give first = 30, so the reverse loop
    // reads only the 50 newest, newest first.
    const std::size_t first = runs.size() > wanted ? runs.size() - wanted : 0;
    for (auto it = runs.rbegin(); it != runs.rend() - static_cast<std::ptrdiff_t>(first); ++it) {
        auto record = store.Find(it->first.runId);
        if (!record) continue;  // a run id that is also the prefix of another: not one record
        record->verdict = it->second;
        latest.push_back(std::move(*record));
    }
    return latest;
}

std::string FailingStep(const RunRecord& record) {
    // The search runs from the end, so when several steps failed, the last one counts.
    const auto failed = std::find_if(record.steps.rbegin(), record.steps.rend(),
                                     [](const StepRecord& s) { return s.result == "fail"; });
    if (failed != record.steps.rend()) return failed->name;
    return record.steps.empty() ? std::string() : record.steps.back().name;
}

std::vector<StepCount> CountFailingSteps(HistoryStore& store, const RunFilter& filter,
                                         const std::string& thisStation) {
    if (!filter.verdict.empty() && filter.verdict != kVerdictFail) return {};
    RunFilter failed = filter;
    failed.verdict = kVerdictFail;
    std::map<std::string, std::int64_t> counts;
    store.ForEachRecord(failed, [&](const RunRecord& r) {
        // SelectedVerdict decides for each record, as in the other views, whether it is shown as
        // fail.
        if (SelectedVerdict(failed, r.verdict, r.station, r.pid, r.processStart, thisStation))
            ++counts[FailingStep(r)];
    });
    std::vector<StepCount> out;
    for (auto& [step, runs] : counts) out.push_back({step, runs});
    // The map yields the steps by name, and the stable sort keeps that order among equal counts.
    std::stable_sort(out.begin(), out.end(), [](const StepCount& a, const StepCount& b) { return a.runs > b.runs; });
    return out;
}

void StationBoard::Rescan(HistoryStore& store) {
    std::map<std::string, std::string> lastDay;
    // With an empty filter this is one pass over every run, keeping each station's latest day by
    // text comparison.
    store.ForEachStatsInput({}, [&](const StatsInput& run) {
        std::string& day = lastDay[run.station];
        if (run.day > day) day = run.day;
    });
    std::map<std::string, std::int64_t> found;
    for (const auto& [station, day] : lastDay) {
        std::int64_t from = 0;
        // A day that fails to parse leaves from at 0, so that station is then listed from the
        // start of its history.
        ParseTimestamp(day, from);
        const auto known = newestStart_.find(station);
        // A newer start that is already known is kept, so a rescan never sends a station back to
        // the start of its day.
        found[station] = known != newestStart_.end() ? std::max(known->second, from) : from;
    }
    newestStart_ = std::move(found);
}

std::vector<RunRecord> StationBoard::Refresh(HistoryStore& store, std::int64_t nowMs, const std::string& thisStation) {
    // A clock set back is a reason to look again, not to wait.
    if (!scanned_ || nowMs - scannedAt_ >= kRescanMs || nowMs < scannedAt_) {
        Rescan(store);
        scanned_ = true;
        scannedAt_ = nowMs;
    }
    std::vector<RunRecord> board;
    for (auto& [station, from] : newestStart_) {
        RunFilter since;
        since.station = station;
        since.from = from;
        const auto runs = store.List(since);  // oldest first: the newest is the last
        if (runs.empty()) continue;
        // The newest start moves forward, so the next refresh asks only from this run on; because
        // from is inclusive, this run is listed again.
        from = runs.back().startedAt;
        auto record = store.Find(runs.back().runId);
        if (!record) continue;
        record->verdict = ShownVerdict(record->verdict, record->station, record->pid, record->processStart, thisStation);
        board.push_back(std::move(*record));
    }
    return board;
}

}  // namespace overta::history
