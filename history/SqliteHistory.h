// SqliteHistory: the station's own run history, one SQLite file (by default
// $XDG_STATE_HOME/overta/history.sqlite). WAL mode, so `ovhistory` reads
// while a run writes; synchronous=NORMAL, so a commit costs no flush of the
// whole file yet survives the process being killed (only a power loss can
// take the last commits). The schema version is the file's user_version and
// is migrated forward when a writer opens the file; a reader opens it
// read-only and only checks the version.
//
// The outbox: run ids whose records still have to reach the line's server.
// A record is queued in the same transaction that saves it, and leaves the
// queue only after the server has committed it, so it is sent at least once;
// the server keys on the run id, so a resend replaces and never duplicates.
// A record the server refuses (a value or a rule of its own) is set aside
// with the server's reason, so it cannot hold back the records after it; it
// is queued again when the record is saved again.
#pragma once

#include "history/HistoryStore.h"

#include <functional>
#include <string>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace overta::history {

class SqliteHistory final : public HistoryStore {
public:
    static constexpr int kSchemaVersion = 2;

    // A writer creates the file and its folder when they are missing and
    // migrates; a reader needs the file at this program's schema.
    explicit SqliteHistory(const std::string& path, StoreAccess access = StoreAccess::Write);
    ~SqliteHistory() override;
    SqliteHistory(const SqliteHistory&) = delete;
    SqliteHistory& operator=(const SqliteHistory&) = delete;

    void Save(const RunRecord& record) override;
    std::vector<RunSummary> List(const RunFilter& filter) override;
    std::optional<RunRecord> Find(const std::string& runIdOrPrefix) override;
    void ForEachRecord(const RunFilter& filter, const std::function<void(const RunRecord&)>& each) override;
    void ForEachStatsInput(const RunFilter& filter, const std::function<void(const StatsInput&)>& each) override;

    // Saves the record and, in the same transaction, queues it for the server.
    void SaveAndQueue(const RunRecord& record);
    // Saves many records in one transaction (generated histories, imports).
    void SaveMany(const std::vector<RunRecord>& records);
    // The records still to send, oldest first (not those set aside).
    std::vector<RunRecord> QueuedRecords();
    void Dequeue(const std::string& runId);
    std::size_t QueuedCount();
    // The server refused the record: it stays in the outbox, with `why`, but
    // is not sent again until it is saved again.
    void SetAside(const std::string& runId, const std::string& why);
    struct SetAsideRecord {
        std::string runId;
        std::string why;
    };
    std::vector<SetAsideRecord> SetAsideRecords();

    // The "started" rows of `station` whose process is gone (`gone` decides)
    // become "interrupted"; with `queue` they go to the outbox too. Returns
    // how many changed.
    int MarkInterrupted(const std::string& station, const std::function<bool(const RunRecord&)>& gone, bool queue);

    int SchemaVersion();
    const std::string& Path() const { return path_; }

private:
    // How long a writer waits for another program's transaction.
    static constexpr int kBusyTimeoutMs = 5000;

    void Exec(const char* sql);
    void EnterWalMode();
    void Migrate();
    void Run(const std::string& sql, const std::vector<std::string>& parameters);
    void Upsert(const RunRecord& record);
    void Enqueue(const std::string& runId);
    [[noreturn]] void Fail(const std::string& what);

    std::string path_;
    sqlite3* db_ = nullptr;
    sqlite3_stmt* upsert_ = nullptr;  // prepared once: saving a million generated runs must not parse it a million times
};

}  // namespace overta::history
