// The update tool's way to the line server: SyncOutbox run in
// liboverta_history_server.so, loaded beside the program the first time a
// run's records go to a server (platform/LoadableModule.h).
#pragma once

#include <string>

#include "history/OutboxSync.h"

namespace overta::history {

// As SyncOutbox. A module that cannot be loaded sends nothing: every queued
// record stays in the outbox, and the result's error says why.
SyncResult SyncOutboxThroughModule(SqliteHistory& local, const std::string& url, int statementTimeoutMs);

// The module at `path`, for the tests: the same as the tool's, from another
// place. Loaded once per path.
SyncResult SyncOutboxThroughModuleAt(const std::string& path, SqliteHistory& local, const std::string& url,
                                     int statementTimeoutMs);

}  // namespace overta::history
