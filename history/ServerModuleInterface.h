// The line server's side of the history as a loadable module
// (liboverta_history_server.so beside the tools): the only names it exports.
//
// The update tool sends its station's outbox to the line's PostgreSQL server
// after a run, and only when a server is configured. The client library
// (libpq, with Kerberos, LDAP and TLS behind it) is linked into the module,
// not into the tool, so a start without a server maps none of it. The
// module is built with the tools and ships with them; the interface version
// guards against a module of another build left beside a program.
#pragma once

#include <cstdint>
#include <string>

namespace overta::history {
class SqliteHistory;
struct SyncResult;

inline constexpr const char* kServerModuleFileName = "liboverta_history_server.so";

// Raised whenever the types that cross between a tool and the module change.
inline constexpr std::uint32_t kServerModuleInterfaceVersion = 1;

}  // namespace overta::history

// Every entry point as X(name), in the order the loader resolves them.
#define OVERTA_HISTORY_SERVER_FUNCTIONS(X) \
    X(OvertaHistoryServerInterfaceVersion) \
    X(OvertaHistorySyncOutbox)

extern "C" {

std::uint32_t OvertaHistoryServerInterfaceVersion();

// SyncOutbox (history/OutboxSync.h) run in the module into `result`. Never
// throws: whatever goes wrong is the result's error.
void OvertaHistorySyncOutbox(overta::history::SqliteHistory* local, const std::string* url, int statementTimeoutMs,
                             overta::history::SyncResult* result);
}
