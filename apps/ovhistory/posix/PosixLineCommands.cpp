/*
 * Runs the ovhistory commands that need a server on POSIX: opening a PostgreSQL history for
 * reading, pushing the station's SQLite outbox to a server, and serving the line's page over HTTP.
 * Sync takes the server URL from --to or from the environment, reports what was sent and lists
 * every record set aside. It fails while anything is refused or an error remains. Serve parses the
 * listen address, binds, warns when the host is not loopback, and blocks in the server until it
 * returns or a stop request arrives. The stop callback and the serving code share an atomic flag
 * and an atomic pointer to the running server.
 */
#include "apps/ovhistory/LineCommands.h"

#include "history/HistoryLocation.h"
#include "history/OutboxSync.h"
#include "history/PostgresHistory.h"
#include "history/RunOwner.h"
#include "history/SqliteHistory.h"
#include "platform/StopRequests.h"

#include <atomic>
#include <iostream>

namespace overta::ovhistory {

using namespace history;

std::unique_ptr<HistoryStore> OpenServerHistory(const std::string& url) {
    return std::make_unique<PostgresHistory>(url, 0, StoreAccess::Read);
}

int Sync(const std::string& to) {
    const HistoryLocation env = HistoryLocationFromEnvironment();
    // An explicit --to wins. An empty one falls back to the environment's server URL, and either
    // one must still pass IsServerUrl.
    const std::string url = to.empty() ? env.serverUrl : to;
    if (!IsServerUrl(url)) {
        std::cerr << "ovhistory: sync needs a server: --to postgresql://... or OVERTA_HISTORY\n";
        return kExitUsage;
    }
    // Sync cannot run without the local store, so a missing path throws instead of returning a
    // usage code.
    if (env.sqlitePath.empty()) throw HistoryError("no station history: neither XDG_STATE_HOME nor HOME is set");
    SqliteHistory local(env.sqlitePath);
    const SyncResult result = SyncOutbox(local, url, 0);
    std::cout << "sent " << result.sent << " record(s), " << result.left << " left in the outbox\n";
    // Every record kept aside, this sync's and earlier ones: none of them is
    // on the server.
    const auto aside = local.SetAsideRecords();
    if (!aside.empty()) {
        std::cout << aside.size() << " record(s) refused by the server, kept aside:\n";
        for (const auto& r : aside) std::cout << "  " << r.runId << "  " << r.why << "\n";
    }
    if (!result.error.empty()) std::cerr << "ovhistory: " << result.error << "\n";
    // The run counts as failed when the outbox call left an error or any set-aside record exists,
    // even if this run sent everything.
    return result.error.empty() && aside.empty() ? kExitOk : kExitFailed;
}

// Signals are taken on a thread of their own (platform/StopRequests.h),
// which stops the server from outside a signal handler; made before the
// server's threads start, which inherit that.
int Serve(const std::string& listen, const std::function<HistorySource()>& chooseSource) {
    std::string host;
    int port = 0;
    if (!ParseListenAddress(listen, host, port)) {
        std::cerr << "ovhistory: --listen takes HOST:PORT, [IPv6]:PORT, port 0 to 65535 (0: any free one)\n";
        return kExitUsage;
    }
    HistorySource source = chooseSource();
    const std::string shown = source.shown;

    // Set by the stop thread so Serve can tell a requested stop from a failure to listen.
    std::atomic<bool> signalled{false};
    // Non-null only while the server runs, so the callback reaches the server only then.
    std::atomic<LinePageServer*> serving{nullptr};
    // The callback runs on the stop thread. A stop that arrives before serving is set only raises
    // signalled, which is checked before Serve is entered.
    overta::platform::StopRequests stopRequests([&] {
        signalled = true;
        if (LinePageServer* running = serving.load()) running->Stop();
    });

    LinePageServer server(std::move(source), StationName());
    int bound = 0;
    try {
        bound = server.Bind(host, port);
    } catch (const std::runtime_error& e) {
        std::cerr << "ovhistory: " << e.what() << "\n";
        return kExitFailed;
    }
    if (!IsLoopbackHost(host))
        std::cerr << "ovhistory: warning: the page is open to other machines on " << host
                  << " without a login; the README shows how to put it behind the line's web server instead\n";
    if (const std::string why = server.Check(); !why.empty())
        std::cerr << "ovhistory: the history cannot be read yet (the page says so until it can): " << why << "\n";
    const std::string shownHost = host.find(':') != std::string::npos ? "[" + host + "]" : host;
    std::cout << "ovhistory: the line's page is at http://" << shownHost << ":" << bound << "/ (history: " << shown
              << ")" << std::endl;

    serving = &server;
    // A stop that arrived before this point skips Serve altogether. Otherwise a false return
    // without a signal means listening failed.
    const bool served = !signalled && server.Serve();
    // Cleared once Serve returns, so a later stop request no longer calls Stop on this server.
    serving = nullptr;
    // A false result caused by a stop request is a normal exit and returns kExitOk.
    if (!served && !signalled) {
        std::cerr << "ovhistory: the server stopped: it could not listen on " << shownHost << ":" << bound << "\n";
        return kExitFailed;
    }
    return kExitOk;
}

}  // namespace overta::ovhistory
