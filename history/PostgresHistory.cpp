/*
 * Keeps the shared run history in one PostgreSQL table through libpq. The constructor connects,
 * sets session limits, then either migrates the schema under an advisory lock or only checks its
 * version. Writes go through one parameterised multi-row upsert, so a resent run replaces its row.
 * Reads run in a read-only transaction through a cursor fetched in batches. Failed statements are
 * sorted by SQLSTATE class into RecordRefused or HistoryError.
 */
#include "history/PostgresHistory.h"

#include "history/HistoryLocation.h"
#include "history/RunFilterSql.h"
#include "history/RunRecordJson.h"

#include <libpq-fe.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <utility>

namespace overta::history {

namespace {

// One script per schema version, in order: entry v takes a schema at version v to v+1, so a new
// script is appended at the end and kSchemaVersion raised with it.
constexpr const char* kMigrations[] = {
    R"sql(
-- The record text is moved out of the row (toast_tuple_target), so a scan of
-- the columns that lists and stats read stays small.
CREATE TABLE overta_runs (
  run_id TEXT PRIMARY KEY,
  station TEXT NOT NULL,
  unit TEXT NOT NULL,
  firmware TEXT NOT NULL,
  verdict TEXT NOT NULL,
  started_at BIGINT NOT NULL,
  ended_at BIGINT NOT NULL,
  day TEXT NOT NULL,
  retries INTEGER NOT NULL,
  duration_ms BIGINT NOT NULL,
  exit_code INTEGER NOT NULL,
  pid INTEGER NOT NULL,
  process_start BIGINT NOT NULL,
  record TEXT NOT NULL
) WITH (toast_tuple_target = 128);
CREATE INDEX overta_runs_started_at ON overta_runs(started_at);
CREATE INDEX overta_runs_unit ON overta_runs(unit);
)sql",
    // Version 2: run ids compare byte by byte whatever the database's
    // collation, so a prefix is a range of the primary key's index.
    R"sql(ALTER TABLE overta_runs ALTER COLUMN run_id TYPE TEXT COLLATE "C";)sql",
};
// Stops the build when a script is added or removed without changing kSchemaVersion, which Migrate
// uses as its loop end.
static_assert(std::size(kMigrations) == PostgresHistory::kSchemaVersion);

// Any fixed number: the lock that serialises two stations migrating a new
// server at the same moment.
constexpr const char* kMigrationLock = "SELECT pg_advisory_xact_lock(836250016)";

// Must match both the column list in kInsertHead and the count of values AddRow pushes; InsertSql
// numbers its placeholders by it.
constexpr int kColumns = 14;
constexpr const char* kInsertHead =
    "INSERT INTO overta_runs (run_id, station, unit, firmware, verdict, started_at, ended_at, day, retries, "
    "duration_ms, exit_code, pid, process_start, record) VALUES ";
constexpr const char* kInsertTail =
    " ON CONFLICT (run_id) DO UPDATE SET station=EXCLUDED.station, unit=EXCLUDED.unit, firmware=EXCLUDED.firmware, "
    "verdict=EXCLUDED.verdict, started_at=EXCLUDED.started_at, ended_at=EXCLUDED.ended_at, day=EXCLUDED.day, "
    "retries=EXCLUDED.retries, duration_ms=EXCLUDED.duration_ms, exit_code=EXCLUDED.exit_code, pid=EXCLUDED.pid, "
    "process_start=EXCLUDED.process_start, record=EXCLUDED.record";
// 1000 rows of 14 columns bind 14,000 parameters in one statement.
constexpr std::size_t kRowsPerInsert = 1000;
constexpr int kFetchBatch = 20000;

struct Clear {
    void operator()(PGresult* r) const { PQclear(r); }
};
using Result = std::unique_ptr<PGresult, Clear>;

// A null connection gets a fixed text; trailing newlines and blanks are cut so the message fits
// inside one line of a larger text.
std::string ErrorText(PGconn* conn) {
    std::string text = conn != nullptr ? PQerrorMessage(conn) : "out of memory";
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
    return text;
}

// A failed statement: the record's own fault (data exceptions, class 22, and
// integrity constraint violations, class 23) or the server's.
[[noreturn]] void Fail(PGconn* conn, PGresult* result) {
    // Without a result there is no SQLSTATE, so the failure counts as the server's. Only the
    // class, the first two characters, is compared: 22P02 and 23505 are both refusals.
    const char* state = result != nullptr ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
    if (state != nullptr && (std::strncmp(state, "22", 2) == 0 || std::strncmp(state, "23", 2) == 0)) {
        // The one-line reason; the details would quote the whole row.
        const char* primary = PQresultErrorField(result, PG_DIAG_MESSAGE_PRIMARY);
        throw RecordRefused(std::string("server refused the record: ") + (primary != nullptr ? primary : state));
    }
    throw HistoryError("server: " + ErrorText(conn));
}

// Binds every parameter as text, leaving the server to infer types; any status other than rows or
// command completion throws through Fail, so a returned result always holds one of those.
Result Run(PGconn* conn, const std::string& sql, const std::vector<std::string>& parameters) {
    std::vector<const char*> values;
    values.reserve(parameters.size());
    for (const auto& p : parameters) values.push_back(p.c_str());
    Result result(PQexecParams(conn, sql.c_str(), static_cast<int>(values.size()), nullptr, values.data(), nullptr,
                               nullptr, 0));
    const auto status = result ? PQresultStatus(result.get()) : PGRES_FATAL_ERROR;
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) Fail(conn, result.get());
    return result;
}

std::string Value(PGresult* r, int row, int column) {
    return std::string(PQgetvalue(r, row, column), static_cast<std::size_t>(PQgetlength(r, row, column)));
}
// Parses a text column as a base-10 integer; a text that is not a number gives 0.
std::int64_t Number(PGresult* r, int row, int column) { return std::strtoll(PQgetvalue(r, row, column), nullptr, 10); }

// Pushes kColumns values in kInsertHead's column order; the day column is derived here from
// startedAt.
void AddRow(const RunRecord& r, std::vector<std::string>& p) {
    RequireRunId(r);
    // The texts from outside (the line's unit label, the host name, the
    // image's version text) may be in a single-byte code page; a UTF-8
    // server refuses such bytes.
    p.push_back(r.runId);
    p.push_back(ValidUtf8(r.station));
    p.push_back(ValidUtf8(r.unit));
    p.push_back(ValidUtf8(r.Firmware()));
    p.push_back(r.verdict);
    p.push_back(std::to_string(r.startedAt));
    p.push_back(std::to_string(r.endedAt));
    p.push_back(DayOf(r.startedAt));
    p.push_back(std::to_string(r.retries));
    p.push_back(std::to_string(r.DurationMs()));
    p.push_back(std::to_string(r.exitCode));
    p.push_back(std::to_string(r.pid));
    p.push_back(std::to_string(r.processStart));
    p.push_back(RecordText(r));
}

// Numbers placeholders row by row: with rows = 2 the text is the head, then
// ($1,...,$14),($15,...,$28), then the upsert tail.
std::string InsertSql(std::size_t rows) {
    std::string sql = kInsertHead;
    for (std::size_t i = 0; i < rows; ++i) {
        sql += i == 0 ? "(" : ",(";
        for (int c = 0; c < kColumns; ++c) {
            if (c != 0) sql += ',';
            sql += '$' + std::to_string(i * kColumns + static_cast<std::size_t>(c) + 1);
        }
        sql += ')';
    }
    return sql + kInsertTail;
}

// A filter's texts as the columns hold them: valid UTF-8 (AddRow), so a
// unit typed in a single-byte code page finds its runs.
SqlWhere ServerWhere(const RunFilter& filter) {
    SqlWhere where = BuildWhere(filter, Placeholders::Numbered);
    for (auto& parameter : where.parameters) parameter = ValidUtf8(parameter);
    return where;
}

// A stored text that does not parse throws HistoryError; inside ForEachRow that ends the whole
// read and rolls it back.
RunRecord RecordOf(PGresult* r, int row, int column) {
    RunRecord record;
    std::string why;
    if (!RecordFromText(Value(r, row, column), record, &why)) throw HistoryError("unreadable record: " + why);
    return record;
}

}  // namespace

// Each step after Connect may throw; the catch closes the connection itself, because the
// destructor does not run when the constructor throws.
PostgresHistory::PostgresHistory(const std::string& url, int statementTimeoutMs, StoreAccess access) {
    Connect(url);
    try {
        Exec("SET client_min_messages = warning");
        // Set here, not as a connection option: the URL's own options= would
        // replace it. Before the migration too, so a server that stalls (a
        // lock another session holds) never holds up the update tool.
        if (statementTimeoutMs > 0) Exec("SET statement_timeout = " + std::to_string(statementTimeoutMs));
        if (access == StoreAccess::Read) {
            // A standby is read-only anyway; on a primary this keeps a
            // report from ever changing the line's history.
            Exec("SET default_transaction_read_only = on");
            // A reader creates and changes nothing; the found version, 0 when there are no tables,
            // is judged against the one this code knows.
            CheckReadableSchema("the server's history", SchemaVersion(), kSchemaVersion);
        } else {
            Migrate();
        }
    } catch (...) {
        PQfinish(conn_);
        conn_ = nullptr;
        throw;
    }
}

// Parses the URL into keyword/value pairs, keeps the password aside for masking, adds defaults for
// settings the URL leaves out, then connects from null-terminated arrays.
void PostgresHistory::Connect(const std::string& url) {
    char* parseError = nullptr;
    PQconninfoOption* parsed = PQconninfoParse(url.c_str(), &parseError);
    // The client library's text about a malformed URL quotes the URL, its
    // password included: it is never passed on.
    PQfreemem(parseError);
    if (parsed == nullptr)
        throw HistoryError("server URL " + MaskedUrl(url) +
                           " is malformed (check its %-escapes and its ?name=value settings)");
    std::vector<std::string> keys, values;
    std::string password;
    for (const PQconninfoOption* o = parsed; o->keyword != nullptr; ++o) {
        // Unset options come back null or empty; skipping them keeps them out of the key list, so
        // the defaults below can still fill them in.
        if (o->val == nullptr || o->val[0] == '\0') continue;
        keys.emplace_back(o->keyword);
        values.emplace_back(o->val);
        if (keys.back() == "password") password = values.back();
    }
    PQconninfoFree(parsed);
    // Our defaults where the URL sets none.
    const std::pair<const char*, const char*> defaults[] = {{"connect_timeout", "2"},
                                                            {"application_name", "overta-history"}};
    for (const auto& [key, value] : defaults) {
        // A key the URL sets wins: a URL with connect_timeout=10 keeps 10, and only
        // application_name is added.
        if (std::find(keys.begin(), keys.end(), key) != keys.end()) continue;
        keys.emplace_back(key);
        values.emplace_back(value);
    }
    std::vector<const char*> keyTexts, valueTexts;
    for (std::size_t i = 0; i < keys.size(); ++i) {
        keyTexts.push_back(keys[i].c_str());
        valueTexts.push_back(values[i].c_str());
    }
    keyTexts.push_back(nullptr);
    valueTexts.push_back(nullptr);
    // The URL is already split into pairs, so the values are passed without expanding a dbname.
    conn_ = PQconnectdbParams(keyTexts.data(), valueTexts.data(), 0);
    if (conn_ == nullptr || PQstatus(conn_) != CONNECTION_OK) {
        // Each occurrence of the password in the error text becomes ***; the search resumes past
        // each replacement, so the stars are not matched again.
        std::string why = ErrorText(conn_);
        PQfinish(conn_);
        conn_ = nullptr;
        // No text the server or the library sends back may carry it either.
        for (auto at = password.empty() ? std::string::npos : why.find(password); at != std::string::npos;
             at = why.find(password, at + 3))
            why.replace(at, password.size(), "***");
        throw HistoryError("server not reachable: " + why);
    }
}

PostgresHistory::~PostgresHistory() { PQfinish(conn_); }

// Without parameters, so one text may hold several statements (a migration).
void PostgresHistory::Exec(const std::string& sql) {
    Result result(PQexec(conn_, sql.c_str()));
    const auto status = result ? PQresultStatus(result.get()) : PGRES_FATAL_ERROR;
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) Fail(conn_, result.get());
}

// Checks that the version table exists first, since selecting from a missing table fails the
// statement and, inside Migrate, aborts its transaction.
int PostgresHistory::SchemaVersion() {
    auto exists = Run(conn_, "SELECT to_regclass('overta_history_schema') IS NOT NULL", {});
    if (PQgetvalue(exists.get(), 0, 0)[0] != 't') return 0;
    auto r = Run(conn_, "SELECT coalesce(max(version), 0) FROM overta_history_schema", {});
    return static_cast<int>(Number(r.get(), 0, 0));
}

// One transaction: the advisory lock, released at COMMIT or ROLLBACK, makes a second station wait
// for the first, after which it reads the version the first wrote and finds nothing to run. A
// failure undoes every script and the version row together.
void PostgresHistory::Migrate() {
    Exec("BEGIN");
    try {
        Exec(kMigrationLock);
        Exec("CREATE TABLE IF NOT EXISTS overta_history_schema (version INTEGER NOT NULL)");
        const int version = SchemaVersion();
        if (version > kSchemaVersion)
            throw HistoryError("the server's history: written by a newer version (schema " + std::to_string(version) +
                               ", this program writes " + std::to_string(kSchemaVersion) + ")");
        // Runs only the scripts from the found version on: at version 1 only kMigrations[1] runs;
        // at 0, a new server, both do.
        for (int v = version; v < kSchemaVersion; ++v) Exec(kMigrations[v]);
        if (version != kSchemaVersion) {
            Exec("DELETE FROM overta_history_schema");
            Run(conn_, "INSERT INTO overta_history_schema (version) VALUES ($1)", {std::to_string(kSchemaVersion)});
        }
        Exec("COMMIT");
    } catch (...) {
        // The rollback's own result is freed unchecked; the exception rethrown is the original
        // one.
        PQclear(PQexec(conn_, "ROLLBACK"));
        throw;
    }
}

// One statement outside any explicit transaction, so it commits on its own before returning;
// OutboxSync dequeues only after that.
void PostgresHistory::Save(const RunRecord& record) {
    std::vector<std::string> p;
    AddRow(record, p);
    Run(conn_, InsertSql(1), p);
}

// All or nothing: a refused row in any chunk rolls back every chunk sent before it. 2500 records
// become statements of 1000, 1000 and 500 rows.
void PostgresHistory::SaveMany(const std::vector<RunRecord>& records) {
    Exec("BEGIN");
    try {
        for (std::size_t first = 0; first < records.size(); first += kRowsPerInsert) {
            const std::size_t n = std::min(kRowsPerInsert, records.size() - first);
            std::vector<std::string> p;
            p.reserve(n * kColumns);
            for (std::size_t i = 0; i < n; ++i) AddRow(records[first + i], p);
            Run(conn_, InsertSql(n), p);
        }
        Exec("COMMIT");
    } catch (...) {
        PQclear(PQexec(conn_, "ROLLBACK"));
        throw;
    }
}

// Callbacks run while the transaction is open; an exception from a fetch or from row rolls back
// and is rethrown, closing the cursor. A total that is an exact multiple of kFetchBatch costs one
// last empty fetch.
void PostgresHistory::ForEachRow(const std::string& select, const std::vector<std::string>& parameters,
                                 const std::function<void(pg_result*, int)>& row) {
    Exec("BEGIN READ ONLY");
    try {
        Run(conn_, "DECLARE overta_rows NO SCROLL CURSOR FOR " + select, parameters);
        const std::string fetch = "FETCH " + std::to_string(kFetchBatch) + " FROM overta_rows";
        for (;;) {
            auto r = Run(conn_, fetch, {});
            const int n = PQntuples(r.get());
            for (int i = 0; i < n; ++i) row(r.get(), i);
            if (n < kFetchBatch) break;
        }
        Exec("COMMIT");
    } catch (...) {
        PQclear(PQexec(conn_, "ROLLBACK"));
        throw;
    }
}

std::vector<RunSummary> PostgresHistory::List(const RunFilter& filter) {
    const SqlWhere where = ServerWhere(filter);
    std::vector<RunSummary> out;
    // Columns are read by position, so the lambda's indexes follow this SELECT list; run_id breaks
    // ties in started_at so the order repeats.
    ForEachRow("SELECT run_id, station, unit, firmware, verdict, started_at, duration_ms, retries, exit_code, pid, "
               "process_start FROM overta_runs" +
                   where.clause + " ORDER BY started_at, run_id",
               where.parameters, [&](PGresult* r, int i) {
                   RunSummary s;
                   s.runId = Value(r, i, 0);
                   s.station = Value(r, i, 1);
                   s.unit = Value(r, i, 2);
                   s.firmware = Value(r, i, 3);
                   s.verdict = Value(r, i, 4);
                   s.startedAt = Number(r, i, 5);
                   s.durationMs = Number(r, i, 6);
                   s.retries = static_cast<int>(Number(r, i, 7));
                   s.exitCode = static_cast<int>(Number(r, i, 8));
                   s.pid = static_cast<int>(Number(r, i, 9));
                   s.processStart = Number(r, i, 10);
                   out.push_back(std::move(s));
               });
    return out;
}

std::optional<RunRecord> PostgresHistory::Find(const std::string& runIdOrPrefix) {
    const auto range = RunIdPrefixRange(runIdOrPrefix);
    if (!range) return std::nullopt;
    // At most two rows are fetched: two matches mean the prefix is ambiguous, which like no match
    // returns nullopt.
    auto r = Run(conn_, "SELECT record FROM overta_runs WHERE run_id >= $1 AND run_id < $2 LIMIT 2",
                 {range->low, range->high});
    if (PQntuples(r.get()) != 1) return std::nullopt;
    return RecordOf(r.get(), 0, 0);
}

void PostgresHistory::ForEachRecord(const RunFilter& filter, const std::function<void(const RunRecord&)>& each) {
    const SqlWhere where = ServerWhere(filter);
    ForEachRow("SELECT record FROM overta_runs" + where.clause + " ORDER BY started_at, run_id", where.parameters,
               [&](PGresult* r, int i) { each(RecordOf(r, i, 0)); });
}

void PostgresHistory::ForEachStatsInput(const RunFilter& filter, const std::function<void(const StatsInput&)>& each) {
    const SqlWhere where = ServerWhere(filter);
    // One StatsInput is refilled for each row so its strings reuse their buffers; each sees it
    // only during the call. Without ORDER BY, rows come in the server's order.
    StatsInput in;
    ForEachRow("SELECT day, station, firmware, verdict, retries, duration_ms, pid, process_start FROM overta_runs" +
                   where.clause,
               where.parameters, [&](PGresult* r, int i) {
                   in.day.assign(PQgetvalue(r, i, 0), static_cast<std::size_t>(PQgetlength(r, i, 0)));
                   in.station.assign(PQgetvalue(r, i, 1), static_cast<std::size_t>(PQgetlength(r, i, 1)));
                   in.firmware.assign(PQgetvalue(r, i, 2), static_cast<std::size_t>(PQgetlength(r, i, 2)));
                   in.verdict.assign(PQgetvalue(r, i, 3), static_cast<std::size_t>(PQgetlength(r, i, 3)));
                   in.retries = static_cast<int>(Number(r, i, 4));
                   in.durationMs = Number(r, i, 5);
                   in.pid = static_cast<int>(Number(r, i, 6));
                   in.processStart = Number(r, i, 7);
                   each(in);
               });
}

}  // namespace overta::history
