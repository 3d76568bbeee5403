// What ovhistory reaches past the station's own file: the line's PostgreSQL
// server (a postgresql:// history, `sync`) and the line's page (`serve`).
// Each system's build takes its own file (apps/ovhistory/posix/ or win32/,
// chosen by CMake): on Linux these are the server's client and the page's
// web server; the Windows build has neither library (no PostgreSQL client
// and no cpp-httplib are built for Windows), so there each one says in one
// line why it is missing and where it is done instead, and fails.
#pragma once

#include "history/HistoryStore.h"
#include "history/LinePageServer.h"

#include <functional>
#include <memory>
#include <string>

namespace overta::ovhistory {

// The tool's exit codes: done; the history could not be read, the run was
// not found, the page could not listen or this build lacks what the command
// needs; a wrong command line.
inline constexpr int kExitOk = 0;
inline constexpr int kExitFailed = 1;
inline constexpr int kExitUsage = 2;

// The line server's history, opened read-only. Throws HistoryError.
std::unique_ptr<history::HistoryStore> OpenServerHistory(const std::string& url);

// `ovhistory sync`: the station's outbox to the server `url` (empty: the
// one OVERTA_HISTORY names).
int Sync(const std::string& url);

// `ovhistory serve`: the line's page on `listen` (HOST:PORT) over the
// history `source` names (called once the address is known to be good; it
// may throw HistoryError), until SIGINT or SIGTERM.
int Serve(const std::string& listen, const std::function<history::HistorySource()>& source);

}  // namespace overta::ovhistory
