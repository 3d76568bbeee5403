// What the line page shows, read from a HistoryStore through its ordinary
// queries, each run's verdict by the readers' one rule (SelectedVerdict /
// ShownVerdict, as seen from the station the page runs on):
//   LatestRuns         the newest runs a filter selects, newest first
//   CountFailingSteps  where the failed runs failed, counted
//   StationBoard       every station's run in progress or its last run
// The store lists runs oldest first and in full, so a view never asks it for
// the whole history when a recent part answers: LatestRuns looks back one
// day, then a week, a month, a year, and only then everywhere.
#pragma once

#include "history/HistoryStore.h"
#include "history/RunRecord.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace overta::history {

// The newest `limit` runs `filter` selects, newest first, each with its
// verdict as shown. A filter with a time range is read as it stands.
std::vector<RunRecord> LatestRuns(HistoryStore& store, const RunFilter& filter, int limit, std::int64_t nowMs,
                                  const std::string& thisStation);

// The step a failed run failed in: the last step that ended in "fail", else
// the last step it reached; empty for a run without steps.
std::string FailingStep(const RunRecord& record);

struct StepCount {
    std::string step;
    std::int64_t runs = 0;

    friend bool operator==(const StepCount&, const StepCount&) = default;
};
// The failing step of every run shown as "fail" that `filter` selects,
// counted; most first (then by name). Nothing when the filter selects
// another verdict.
std::vector<StepCount> CountFailingSteps(HistoryStore& store, const RunFilter& filter,
                                         const std::string& thisStation);

// Every station's newest run (by its start time): the run in progress or the
// last one, with its verdict as shown. The stations are found by one pass
// over the stats index (each station's last day), at first and then every
// kRescanMs, so a new station appears within that time; in between each
// known station is only asked for its runs since its newest one, a few rows
// however long the history. One board per open store: a store opened again
// (another file, another server) needs a new board.
class StationBoard {
public:
    static constexpr std::int64_t kRescanMs = 60'000;

    // Sorted by station name.
    std::vector<RunRecord> Refresh(HistoryStore& store, std::int64_t nowMs, const std::string& thisStation);

private:
    void Rescan(HistoryStore& store);

    // The start of the station's newest run known (or of the day it last
    // ran, until its first refresh): its runs are asked for from there.
    std::map<std::string, std::int64_t> newestStart_;
    bool scanned_ = false;
    std::int64_t scannedAt_ = 0;
};

}  // namespace overta::history
