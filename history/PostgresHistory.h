// PostgresHistory: the line-wide run history on a PostgreSQL server that all
// stations share (libpq). The table has the station file's columns; the run
// id is its primary key, so a record sent twice (a resend from an outbox
// after a lost answer) replaces itself and is never counted twice.
//
// A connection is given a time limit (connect_timeout, 2 s unless the URL
// sets one) and, for the update tool, a statement time limit, so a server
// that is down or stalls costs a bounded wait and then an outbox entry. The
// URL may carry a password: it is never written to a log or a message (a
// malformed URL is reported without the client library's text, which
// quotes it, and a URL is only ever shown masked).
//
// A statement the server refuses for the record's own values or its table's
// rules (SQLSTATE classes 22 and 23) throws RecordRefused; anything else
// (no connection, a time limit, no permission) throws HistoryError.
#pragma once

#include "history/HistoryStore.h"

#include <string>
#include <vector>

struct pg_conn;
struct pg_result;

namespace overta::history {

class PostgresHistory final : public HistoryStore {
public:
    static constexpr int kSchemaVersion = 2;

    // Connects and, for a writer, migrates (a reader checks the schema
    // version only); statementTimeoutMs 0 leaves statements unlimited.
    explicit PostgresHistory(const std::string& url, int statementTimeoutMs = 0,
                             StoreAccess access = StoreAccess::Write);
    ~PostgresHistory() override;
    PostgresHistory(const PostgresHistory&) = delete;
    PostgresHistory& operator=(const PostgresHistory&) = delete;

    void Save(const RunRecord& record) override;
    std::vector<RunSummary> List(const RunFilter& filter) override;
    std::optional<RunRecord> Find(const std::string& runIdOrPrefix) override;
    void ForEachRecord(const RunFilter& filter, const std::function<void(const RunRecord&)>& each) override;
    void ForEachStatsInput(const RunFilter& filter, const std::function<void(const StatsInput&)>& each) override;

    // Many records in one transaction, a thousand rows per statement.
    void SaveMany(const std::vector<RunRecord>& records);
    // 0 when the server holds no history tables.
    int SchemaVersion();

private:
    void Connect(const std::string& url);
    void Exec(const std::string& sql);
    void Migrate();
    // Runs `select` through a cursor, `batch` rows at a time, so a million
    // rows never sit in memory at once.
    void ForEachRow(const std::string& select, const std::vector<std::string>& parameters,
                    const std::function<void(pg_result*, int)>& row);

    pg_conn* conn_ = nullptr;
};

}  // namespace overta::history
