// HistoryStore: where run records are kept and read back. Two stores share
// this interface: SqliteHistory (the station's own file, with the outbox)
// and PostgresHistory (the line's server). Failures throw HistoryError with
// a text for the debug line; callers in the update tool catch them, so a
// store never changes a run.
#pragma once

#include "history/RunRecord.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace overta::history {

class HistoryError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Which runs a query covers; empty texts and zero times do not filter.
struct RunFilter {
    std::string unit;
    std::string station;
    std::string verdict;  // "interrupted" also selects "started" rows (the caller decides which are gone)
    std::string firmware;
    std::int64_t from = 0;  // started at or after, ms since the epoch
    std::int64_t to = 0;    // started before
};

// The columns of a list line, without reading the whole record.
struct RunSummary {
    std::string runId;
    std::string station;
    std::string unit;
    std::string firmware;
    std::string verdict;
    std::int64_t startedAt = 0;
    std::int64_t durationMs = -1;
    int retries = 0;
    int exitCode = -1;
    int pid = 0;
    std::int64_t processStart = 0;
};

// One run as `stats` needs it.
struct StatsInput {
    std::string day;
    std::string station;
    std::string firmware;
    bool passed = false;
    int retries = 0;
    std::int64_t durationMs = -1;
};

class HistoryStore {
public:
    virtual ~HistoryStore() = default;

    // Inserts the record or replaces the one with the same run id.
    virtual void Save(const RunRecord& record) = 0;
    // Oldest first.
    virtual std::vector<RunSummary> List(const RunFilter& filter) = 0;
    // By run id or a unique prefix of one (at least 4 characters).
    virtual std::optional<RunRecord> Find(const std::string& runIdOrPrefix) = 0;
    virtual void ForEachRecord(const RunFilter& filter, const std::function<void(const RunRecord&)>& each) = 0;
    virtual void ForEachStatsInput(const RunFilter& filter, const std::function<void(const StatsInput&)>& each) = 0;
};

}  // namespace overta::history
