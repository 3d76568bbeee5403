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

// The server refused one record for what it holds (a value it cannot take,
// a rule of its table), not because it could not be reached: sending that
// record again cannot succeed, and the records after it are not affected.
class RecordRefused : public HistoryError {
public:
    using HistoryError::HistoryError;
};

// How a store is opened. A writer creates and migrates the schema; a reader
// (the report commands) changes nothing, so it works with read-only access
// (a read-only role, a standby server, a file it may not write) and only
// checks that it knows the schema.
enum class StoreAccess { Write, Read };

// For a reader: throws HistoryError with one line when the schema `found`
// in `where` is not the one this program reads (0: no history at all).
void CheckReadableSchema(const std::string& where, int found, int reads);
// Throws HistoryError for a record without a run id.
void RequireRunId(const RunRecord& record);

// Which runs a query covers; empty texts and zero times do not filter.
struct RunFilter {
    std::string unit;
    std::string station;
    std::string verdict;  // "interrupted" also selects "started" rows (SelectedVerdict decides which are gone)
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

// One run as `stats` needs it (with what tells a live "started" run from a
// gone one).
struct StatsInput {
    std::string day;
    std::string station;
    std::string firmware;
    std::string verdict;
    int retries = 0;
    std::int64_t durationMs = -1;
    int pid = 0;
    std::int64_t processStart = 0;
};

class HistoryStore {
public:
    virtual ~HistoryStore() = default;

    // Inserts the record or replaces the one with the same run id; a record
    // without a run id is refused (HistoryError), since it would replace
    // every other one without an id.
    virtual void Save(const RunRecord& record) = 0;
    // Oldest first.
    virtual std::vector<RunSummary> List(const RunFilter& filter) = 0;
    // By run id or a unique prefix of one (at least 4 characters).
    virtual std::optional<RunRecord> Find(const std::string& runIdOrPrefix) = 0;
    virtual void ForEachRecord(const RunFilter& filter, const std::function<void(const RunRecord&)>& each) = 0;
    virtual void ForEachStatsInput(const RunFilter& filter, const std::function<void(const StatsInput&)>& each) = 0;
};

}  // namespace overta::history
