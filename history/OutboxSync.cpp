/*
 * Sends the outbox's queued records one by one, each dequeued only after its own save returns;
 * with an empty queue no connection is opened. A refused record is set aside and the loop goes on,
 * while a HistoryError stops it.
 */
#include "history/OutboxSync.h"

#include "history/PostgresHistory.h"

namespace overta::history {

SyncResult SyncOutbox(SqliteHistory& local, const std::string& url, int statementTimeoutMs) {
    SyncResult result;
    try {
        const auto queued = local.QueuedRecords();
        result.left = queued.size();
        if (queued.empty()) return result;
        PostgresHistory server(url, statementTimeoutMs);
        for (const auto& record : queued) {
            try {
                server.Save(record);
                local.Dequeue(record.runId);
                ++result.sent;
            } catch (const RecordRefused& e) {
                local.SetAside(record.runId, e.what());
                result.refused.push_back({record.runId, e.what()});
            }
            // Counts down for sent and refused records alike, so a stop leaves the unsent count.
            --result.left;
        }
    } catch (const HistoryError& e) {
        result.error = e.what();
    }
    return result;
}

}  // namespace overta::history
