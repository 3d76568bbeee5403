/*
 * Keeps the station's run history in one SQLite file. The runs table holds each record as JSON
 * text beside the columns that listing, stats and filters query; the outbox table holds the run
 * ids still owed to the line server. The constructor opens the file and either switches a writer
 * to WAL and migrates it, or checks a reader's schema. Every write goes through Upsert and its one
 * persistent statement, and SaveAndQueue pairs that write with Enqueue in one transaction. Readers
 * prepare a statement per call, step it with StepAll and turn each JSON row back into a RunRecord.
 */
#include "history/SqliteHistory.h"

#include "history/RunFilterSql.h"
#include "history/RunRecordJson.h"

#include <sqlite3.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <thread>

namespace overta::history {

namespace {

// Schema steps, one per version: step i takes the file from version i to i+1.
constexpr const char* kMigrations[] = {
    R"sql(
CREATE TABLE runs (
  run_id TEXT PRIMARY KEY,
  station TEXT NOT NULL,
  unit TEXT NOT NULL,
  firmware TEXT NOT NULL,
  verdict TEXT NOT NULL,
  started_at INTEGER NOT NULL,
  ended_at INTEGER NOT NULL,
  day TEXT NOT NULL,
  retries INTEGER NOT NULL,
  duration_ms INTEGER NOT NULL,
  exit_code INTEGER NOT NULL,
  pid INTEGER NOT NULL,
  process_start INTEGER NOT NULL,
  record TEXT NOT NULL
);
CREATE INDEX runs_started_at ON runs(started_at);
CREATE INDEX runs_unit ON runs(unit);
CREATE INDEX runs_verdict ON runs(verdict);
-- Everything stats reads, so it scans this index and never the records.
CREATE INDEX runs_stats ON runs(day, station, firmware, verdict, retries, duration_ms);
CREATE TABLE outbox (
  run_id TEXT PRIMARY KEY,
  queued_at INTEGER NOT NULL
);
)sql",
    // Version 2: a record the server refused is set aside with its reason.
    "ALTER TABLE outbox ADD COLUMN refused TEXT;",
};
// Adding a migration without raising kSchemaVersion, or the other way round, fails to compile.
static_assert(std::size(kMigrations) == SqliteHistory::kSchemaVersion);

// List reads these columns by index in this order: duration_ms is column 6, retries is 7.
constexpr const char* kSummaryColumns =
    "run_id, station, unit, firmware, verdict, started_at, duration_ms, retries, exit_code, pid, process_start";

struct Finalize {
    void operator()(sqlite3_stmt* s) const { sqlite3_finalize(s); }
};
using Statement = std::unique_ptr<sqlite3_stmt, Finalize>;

// Calling sqlite3_column_bytes after sqlite3_column_text gives that text's byte length, so
// embedded NULs survive; a NULL column becomes an empty string.
std::string Text(sqlite3_stmt* s, int column) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s, column));
    return text != nullptr ? std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(s, column)))
                           : std::string();
}

// Wall-clock ms since the epoch, used only for queued_at.
std::int64_t NowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

}  // namespace

SqliteHistory::SqliteHistory(const std::string& path, StoreAccess access) : path_(path) {
    const bool write = access == StoreAccess::Write;
    if (write) {
        std::error_code ignored;
        const auto folder = std::filesystem::path(path).parent_path();
        // A failure here is ignored; the open below then reports any problem.
        if (!folder.empty()) std::filesystem::create_directories(folder, ignored);
    }
    const int flags =
        (write ? SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE : SQLITE_OPEN_READONLY) | SQLITE_OPEN_NOMUTEX;
    if (sqlite3_open_v2(path.c_str(), &db_, flags, nullptr) != SQLITE_OK) {
        // A failed open can still hand back a handle carrying the message, and that handle must be
        // closed; a null handle means SQLite could not allocate one.
        const std::string why = db_ != nullptr ? sqlite3_errmsg(db_) : "out of memory";
        sqlite3_close(db_);
        db_ = nullptr;
        throw HistoryError("cannot open " + path + ": " + why);
    }
    // Two programs (a run and ovhistory sync) may write at once: wait for the
    // other's transaction instead of failing.
    sqlite3_busy_timeout(db_, kBusyTimeoutMs);
    try {
        if (write) {
            EnterWalMode();
            Exec("PRAGMA synchronous=NORMAL");
            Migrate();
        } else {
            // A reader never migrates; CheckReadableSchema decides whether this file's version can
            // be read.
            CheckReadableSchema(path_, SchemaVersion(), kSchemaVersion);
        }
    } catch (...) {
        // A throwing constructor runs no destructor, so the handle is closed here.
        sqlite3_close(db_);
        db_ = nullptr;
        throw;
    }
}

SqliteHistory::~SqliteHistory() {
    // The statement is finalized first, because sqlite3_close refuses a connection that still has
    // unfinalized statements.
    sqlite3_finalize(upsert_);
    sqlite3_close(db_);
}

void SqliteHistory::Fail(const std::string& what) { throw HistoryError(what + ": " + sqlite3_errmsg(db_)); }

void SqliteHistory::Exec(const char* sql) {
    char* message = nullptr;
    if (sqlite3_exec(db_, sql, nullptr, nullptr, &message) != SQLITE_OK) {
        const std::string why = message != nullptr ? message : "error";
        sqlite3_free(message);
        throw HistoryError(path_ + ": " + why);
    }
}

void SqliteHistory::EnterWalMode() {
    // Switching a new file to WAL takes a lock the busy handler does not wait
    // for: a second program opening the file at that moment is told
    // "database is locked" at once. Tried again for as long as the busy
    // timeout would wait.
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(kBusyTimeoutMs);
    for (;;) {
        const int result = sqlite3_exec(db_, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
        if (result == SQLITE_OK) return;
        // The mask keeps the primary result code, so extended busy codes count as busy too; any
        // other error, or the deadline passing, throws.
        if ((result & 0xFF) != SQLITE_BUSY || std::chrono::steady_clock::now() >= until) Fail(path_);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

int SqliteHistory::SchemaVersion() {
    sqlite3_stmt* raw = nullptr;
    if (sqlite3_prepare_v2(db_, "PRAGMA user_version", -1, &raw, nullptr) != SQLITE_OK) Fail("schema version");
    Statement s(raw);
    // A missing row counts as 0. A new file's user_version is 0, so Migrate runs every step on it.
    return sqlite3_step(s.get()) == SQLITE_ROW ? sqlite3_column_int(s.get(), 0) : 0;
}

void SqliteHistory::Migrate() {
    // IMMEDIATE: two processes opening a new file at once migrate one after
    // the other, and the second finds the work done.
    Exec("BEGIN IMMEDIATE");
    try {
        const int version = SchemaVersion();
        if (version > kSchemaVersion)
            throw HistoryError(path_ + ": written by a newer version (schema " + std::to_string(version) + ")");
        // Example: a file at version 1 runs only kMigrations[1] and becomes version 2; a new file
        // at 0 runs both steps.
        for (int v = version; v < kSchemaVersion; ++v) Exec(kMigrations[v]);
        // Written inside the transaction, so a failed step leaves both the old version and the old
        // schema.
        if (version != kSchemaVersion) Exec(("PRAGMA user_version=" + std::to_string(kSchemaVersion)).c_str());
        Exec("COMMIT");
    } catch (...) {
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
}

void SqliteHistory::Upsert(const RunRecord& r) {
    // On an existing run_id every column is overwritten, so the "started" save and the final save
    // of a run leave one row.
    static constexpr const char* kSql =
        "INSERT INTO runs (run_id, station, unit, firmware, verdict, started_at, ended_at, day, retries, duration_ms, "
        "exit_code, pid, process_start, record) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14) "
        "ON CONFLICT(run_id) DO UPDATE SET station=excluded.station, unit=excluded.unit, firmware=excluded.firmware, "
        "verdict=excluded.verdict, started_at=excluded.started_at, ended_at=excluded.ended_at, day=excluded.day, "
        "retries=excluded.retries, duration_ms=excluded.duration_ms, exit_code=excluded.exit_code, pid=excluded.pid, "
        "process_start=excluded.process_start, record=excluded.record";
    RequireRunId(r);
    // Prepared on the first save and kept until the destructor finalizes it.
    if (upsert_ == nullptr && sqlite3_prepare_v3(db_, kSql, -1, SQLITE_PREPARE_PERSISTENT, &upsert_, nullptr) != SQLITE_OK)
        Fail("save");
    sqlite3_stmt* raw = upsert_;
    // Resets the statement and clears its bindings on every way out, a thrown Fail included, so
    // the next save starts from a clean statement.
    struct Reset {
        sqlite3_stmt* s;
        ~Reset() {
            sqlite3_reset(s);
            sqlite3_clear_bindings(s);
        }
    } reset{raw};
    // These locals and r are still alive when the step runs, which the SQLITE_STATIC bindings
    // need.
    const std::string firmware = r.Firmware();
    const std::string day = DayOf(r.startedAt);
    const std::string text = RecordText(r);
    sqlite3_bind_text(raw, 1, r.runId.c_str(), -1, SQLITE_STATIC);
    sqlite3_bind_text(raw, 2, r.station.c_str(), -1, SQLITE_STATIC);
    sqlite3_bind_text(raw, 3, r.unit.c_str(), -1, SQLITE_STATIC);
    sqlite3_bind_text(raw, 4, firmware.c_str(), -1, SQLITE_STATIC);
    sqlite3_bind_text(raw, 5, r.verdict.c_str(), -1, SQLITE_STATIC);
    sqlite3_bind_int64(raw, 6, r.startedAt);
    sqlite3_bind_int64(raw, 7, r.endedAt);
    sqlite3_bind_text(raw, 8, day.c_str(), -1, SQLITE_STATIC);
    sqlite3_bind_int(raw, 9, r.retries);
    sqlite3_bind_int64(raw, 10, r.DurationMs());
    sqlite3_bind_int(raw, 11, r.exitCode);
    sqlite3_bind_int(raw, 12, r.pid);
    sqlite3_bind_int64(raw, 13, r.processStart);
    // The explicit length binds the whole JSON text.
    sqlite3_bind_text(raw, 14, text.c_str(), static_cast<int>(text.size()), SQLITE_STATIC);
    if (sqlite3_step(raw) != SQLITE_DONE) Fail("save " + r.runId);
}

void SqliteHistory::Enqueue(const std::string& runId) {
    sqlite3_stmt* raw = nullptr;
    // OR REPLACE swaps in a new row, so queued_at becomes now and refused goes back to NULL; this
    // is how SaveAndQueue puts a set-aside record back in the queue.
    if (sqlite3_prepare_v2(db_, "INSERT OR REPLACE INTO outbox (run_id, queued_at) VALUES (?, ?)", -1, &raw,
                           nullptr) != SQLITE_OK)
        Fail("queue");
    Statement s(raw);
    sqlite3_bind_text(raw, 1, runId.c_str(), -1, SQLITE_STATIC);
    sqlite3_bind_int64(raw, 2, NowMs());
    if (sqlite3_step(raw) != SQLITE_DONE) Fail("queue " + runId);
}

void SqliteHistory::Save(const RunRecord& record) {
    // No transaction and no queue: the single statement commits on its own.
    Upsert(record);
}

void SqliteHistory::SaveAndQueue(const RunRecord& record) {
    // The row and its outbox entry commit together or not at all; IMMEDIATE takes the write lock
    // at the start, waiting through the busy timeout.
    Exec("BEGIN IMMEDIATE");
    try {
        Upsert(record);
        Enqueue(record.runId);
        Exec("COMMIT");
    } catch (...) {
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
}

void SqliteHistory::SaveMany(const std::vector<RunRecord>& records) {
    Exec("BEGIN IMMEDIATE");
    try {
        // One failing record rolls back the whole batch.
        for (const auto& r : records) Upsert(r);
        Exec("COMMIT");
    } catch (...) {
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
}

namespace {

Statement Prepare(sqlite3* db, const std::string& sql, const std::vector<std::string>& parameters) {
    sqlite3_stmt* raw = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &raw, nullptr) != SQLITE_OK)
        throw HistoryError(std::string("query: ") + sqlite3_errmsg(db));
    for (std::size_t i = 0; i < parameters.size(); ++i)
        sqlite3_bind_text(raw, static_cast<int>(i + 1), parameters[i].c_str(), -1, SQLITE_TRANSIENT);
    return Statement(raw);
}

void StepAll(sqlite3* db, sqlite3_stmt* s, const std::function<void(sqlite3_stmt*)>& row) {
    for (;;) {
        const int rc = sqlite3_step(s);
        if (rc == SQLITE_DONE) return;
        // Any result other than a row or the end throws, including busy after the timeout.
        if (rc != SQLITE_ROW) throw HistoryError(std::string("query: ") + sqlite3_errmsg(db));
        row(s);
    }
}

RunRecord RecordOfRow(sqlite3_stmt* s, int column) {
    RunRecord record;
    std::string why;
    // A row whose JSON cannot be parsed stops the whole query with an error.
    if (!RecordFromText(Text(s, column), record, &why)) throw HistoryError("unreadable record: " + why);
    return record;
}

}  // namespace

std::vector<RunSummary> SqliteHistory::List(const RunFilter& filter) {
    const SqlWhere where = BuildWhere(filter, Placeholders::Question);
    auto s = Prepare(db_, std::string("SELECT ") + kSummaryColumns + " FROM runs" + where.clause +
                              " ORDER BY started_at, run_id",
                     where.parameters);
    std::vector<RunSummary> out;
    StepAll(db_, s.get(), [&](sqlite3_stmt* row) {
        RunSummary r;
        r.runId = Text(row, 0);
        r.station = Text(row, 1);
        r.unit = Text(row, 2);
        r.firmware = Text(row, 3);
        r.verdict = Text(row, 4);
        r.startedAt = sqlite3_column_int64(row, 5);
        r.durationMs = sqlite3_column_int64(row, 6);
        r.retries = sqlite3_column_int(row, 7);
        r.exitCode = sqlite3_column_int(row, 8);
        r.pid = sqlite3_column_int(row, 9);
        r.processStart = sqlite3_column_int64(row, 10);
        out.push_back(std::move(r));
    });
    return out;
}

std::optional<RunRecord> SqliteHistory::Find(const std::string& runIdOrPrefix) {
    const auto range = RunIdPrefixRange(runIdOrPrefix);
    if (!range) return std::nullopt;
    // LIMIT 2 is enough to tell one match from many: if the prefix "ab" matches "ab1" and "ab2",
    // two rows come back and the prefix is ambiguous.
    auto s = Prepare(db_, "SELECT record FROM runs WHERE run_id >= ? AND run_id < ? LIMIT 2",
                     {range->low, range->high});
    std::vector<RunRecord> found;
    StepAll(db_, s.get(), [&](sqlite3_stmt* row) { found.push_back(RecordOfRow(row, 0)); });
    // Both no match and more than one match give nothing.
    if (found.size() != 1) return std::nullopt;
    return found.front();
}

void SqliteHistory::ForEachRecord(const RunFilter& filter, const std::function<void(const RunRecord&)>& each) {
    const SqlWhere where = BuildWhere(filter, Placeholders::Question);
    auto s = Prepare(db_, "SELECT record FROM runs" + where.clause + " ORDER BY started_at, run_id", where.parameters);
    StepAll(db_, s.get(), [&](sqlite3_stmt* row) { each(RecordOfRow(row, 0)); });
}

void SqliteHistory::ForEachStatsInput(const RunFilter& filter, const std::function<void(const StatsInput&)>& each) {
    const SqlWhere where = BuildWhere(filter, Placeholders::Question);
    // The ended runs come from the stats index alone; only a "started" run
    // needs its process (from the row) to tell whether it still goes on.
    const std::string also = where.clause.empty() ? " WHERE " : where.clause + " AND ";
    std::vector<std::string> parameters = where.parameters;
    // The filter's clause appears once in each half of the UNION, so its parameters are bound
    // twice, first for one half and then for the other.
    parameters.insert(parameters.end(), where.parameters.begin(), where.parameters.end());
    auto s = Prepare(db_,
                     "SELECT day, station, firmware, verdict, retries, duration_ms, 0, 0 FROM runs" + also +
                         "verdict <> 'started' UNION ALL SELECT day, station, firmware, verdict, retries, duration_ms, "
                         "pid, process_start FROM runs" +
                         also + "verdict = 'started'",
                     parameters);
    // One StatsInput is reused for every row, so the reference the callback gets is overwritten by
    // the next row.
    StatsInput in;
    StepAll(db_, s.get(), [&](sqlite3_stmt* row) {
        in.day = Text(row, 0);
        in.station = Text(row, 1);
        in.firmware = Text(row, 2);
        in.verdict = Text(row, 3);
        in.retries = sqlite3_column_int(row, 4);
        in.durationMs = sqlite3_column_int64(row, 5);
        // Rows that have ended carry 0 for pid and process start.
        in.pid = sqlite3_column_int(row, 6);
        in.processStart = sqlite3_column_int64(row, 7);
        each(in);
    });
}

std::vector<RunRecord> SqliteHistory::QueuedRecords() {
    auto s = Prepare(db_,
                     "SELECT runs.record FROM outbox JOIN runs ON runs.run_id = outbox.run_id "
                     "WHERE outbox.refused IS NULL ORDER BY outbox.queued_at, outbox.run_id",
                     {});
    std::vector<RunRecord> out;
    StepAll(db_, s.get(), [&](sqlite3_stmt* row) { out.push_back(RecordOfRow(row, 0)); });
    return out;
}

std::size_t SqliteHistory::QueuedCount() {
    // Counts the outbox rows themselves, without the join to runs.
    auto s = Prepare(db_, "SELECT count(*) FROM outbox WHERE refused IS NULL", {});
    std::size_t n = 0;
    StepAll(db_, s.get(), [&](sqlite3_stmt* row) { n = static_cast<std::size_t>(sqlite3_column_int64(row, 0)); });
    return n;
}

void SqliteHistory::Run(const std::string& sql, const std::vector<std::string>& parameters) {
    auto s = Prepare(db_, sql, parameters);
    StepAll(db_, s.get(), [](sqlite3_stmt*) {});
}

void SqliteHistory::Dequeue(const std::string& runId) { Run("DELETE FROM outbox WHERE run_id = ?", {runId}); }

void SqliteHistory::SetAside(const std::string& runId, const std::string& why) {
    Run("UPDATE outbox SET refused = ? WHERE run_id = ?", {why, runId});
}

std::vector<SqliteHistory::SetAsideRecord> SqliteHistory::SetAsideRecords() {
    // Same order as QueuedRecords: queued_at first, then run_id.
    auto s = Prepare(db_, "SELECT run_id, refused FROM outbox WHERE refused IS NOT NULL ORDER BY queued_at, run_id", {});
    std::vector<SetAsideRecord> out;
    StepAll(db_, s.get(), [&](sqlite3_stmt* row) { out.push_back({Text(row, 0), Text(row, 1)}); });
    return out;
}

int SqliteHistory::MarkInterrupted(const std::string& station, const std::function<bool(const RunRecord&)>& gone,
                                   bool queue) {
    std::vector<RunRecord> started;
    {
        // The rows are collected before any save, so the SELECT has finished before the rows it
        // read are rewritten.
        auto s = Prepare(db_, "SELECT record FROM runs WHERE verdict = ? AND station = ?", {kVerdictStarted, station});
        StepAll(db_, s.get(), [&](sqlite3_stmt* row) { started.push_back(RecordOfRow(row, 0)); });
    }
    int changed = 0;
    for (auto& record : started) {
        if (!gone(record)) continue;
        record.verdict = kVerdictInterrupted;
        // Each record is saved on its own; a failure throws after the earlier records have already
        // changed.
        if (queue)
            SaveAndQueue(record);
        else
            Save(record);
        ++changed;
    }
    return changed;
}

}  // namespace overta::history
