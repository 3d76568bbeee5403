// `ovhistory serve`: the line's page, a small read-only HTTP server (Debian's
// cpp-httplib) over the same history the other commands read. It answers GET
// only, and only these:
//   /                   the page (index.html); /page.js, /page.css, /icon.svg
//   /api/stations       {"now", "nowMs", "history", "station", "stations": [record...]}:
//                       every station's run in progress or its last run
//   /api/runs?QUERY     the newest runs QUERY selects, newest first: an array
//                       of records as `ovhistory export --json` writes them
//   /api/runs/RUN       one record, as `ovhistory show --json` (RUN: an id or
//                       its first characters, at least 4)
//   /api/stats?QUERY    rows as `ovhistory stats --json`; by= groups them by
//                       fewer keys (the page asks by=firmware and by=day)
//   /api/failing-steps?QUERY  [{"step", "runs"}]: where the failed runs failed
// QUERY is LinePageQuery's. Any other path is 404, a query that cannot be
// read is 400 with {"error": why}, and while the history cannot be read the
// views answer 503 with {"error", "lastHeard"}: the server keeps running and
// opens the history again on the next request. Every answer carries a
// content-security policy that lets the page run only its own script and
// style and fetch only from this server, so text from the history can never
// become markup that runs, even where the page would slip.
#pragma once

#include "history/HistoryStore.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace httplib {
class Server;
}

namespace overta::history {

// Where the server reads the history: opened read-only on first need, and
// again after a request found it unreadable.
struct HistorySource {
    std::string shown;        // what the page and messages call it (a server URL with its password masked)
    std::string watchedFile;  // a station file: opened again when this path no longer names the open file
    std::function<std::unique_ptr<HistoryStore>()> open;  // throws HistoryError
};

inline constexpr const char* kDefaultListen = "127.0.0.1:8350";

// "HOST:PORT" or "[IPv6]:PORT", port 0..65535 (0: any free one). False on
// anything else.
bool ParseListenAddress(const std::string& text, std::string& host, int& port);
// The host is this machine's loopback (127.x.x.x, ::1, localhost).
bool IsLoopbackHost(const std::string& host);

// The content-security policy of every answer.
extern const char* const kPageSecurityPolicy;

class LinePageServer {
public:
    // `thisStation` judges "started" runs as every reader does (RunOwner).
    LinePageServer(HistorySource source, std::string thisStation);
    ~LinePageServer();
    LinePageServer(const LinePageServer&) = delete;
    LinePageServer& operator=(const LinePageServer&) = delete;

    // Binds the listening socket; the port bound (the one chosen when `port`
    // is 0). Throws std::runtime_error when the address cannot be had.
    int Bind(const std::string& host, int port);
    // Answers requests until Stop() (from another thread or a signal's
    // thread); false when it could not listen.
    bool Serve();
    void Stop();

    // Opens the history now, as a request would: empty when it can be read,
    // else why not (the server runs either way).
    std::string Check();

private:
    class StoreLink;
    void Route();

    std::unique_ptr<StoreLink> link_;
    std::unique_ptr<httplib::Server> http_;
};

}  // namespace overta::history
