// Sending a station's outbox to the line's server: the one way both the
// update tool (after each run) and `ovhistory sync` do it.
#pragma once

#include "history/SqliteHistory.h"

#include <cstddef>
#include <string>

namespace overta::history {

struct SyncResult {
    std::size_t sent = 0;
    std::size_t left = 0;
    std::string error;  // empty when every queued record reached the server
};

// Sends the queued records of `local` to the server at `url`, oldest first;
// each leaves the queue once the server has committed it (a record whose
// answer was lost is sent again next time, and replaces itself there).
SyncResult SyncOutbox(SqliteHistory& local, const std::string& url, int statementTimeoutMs);

}  // namespace overta::history
