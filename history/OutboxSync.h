// Sending a station's outbox to the line's server: the one way both the
// update tool (after each run) and `ovhistory sync` do it.
#pragma once

#include "history/SqliteHistory.h"

#include <cstddef>
#include <string>
#include <vector>

namespace overta::history {

struct SyncResult {
    std::size_t sent = 0;
    std::size_t left = 0;   // still to send: the server could not be reached or stopped answering
    std::vector<SqliteHistory::SetAsideRecord> refused;  // refused by the server in this sync, now set aside
    std::string error;      // empty when the server could be reached throughout
};

// Sends the queued records of `local` to the server at `url`, oldest first;
// each leaves the queue once the server has committed it (a record whose
// answer was lost is sent again next time, and replaces itself there). A
// record the server refuses is set aside and the ones after it go on; a
// server that cannot be reached stops the sync, and the rest wait for the
// next one.
SyncResult SyncOutbox(SqliteHistory& local, const std::string& url, int statementTimeoutMs);

}  // namespace overta::history
