/*
 * Serves the line page over cpp-httplib: the built-in page files, plus JSON views that each read
 * the history through the one StoreLink. Route registers every handler once, at construction. A
 * request passes the method check and is routed, its query is parsed (400 on refusal), and then
 * its view runs inside StoreLink::With. With serializes access, reopens the store when its file
 * was replaced, and lets a HistoryError become a 503. Bind comes before Serve, and Stop ends
 * Serve.
 */
#include "history/LinePageServer.h"

#include "history/LinePageAssets.h"
#include "history/LinePageQuery.h"
#include "history/LinePageViews.h"
#include "history/ReportJson.h"
#include "history/RunFilterSql.h"
#include "history/RunOwner.h"
#include "history/RunRecordJson.h"

#include <arpa/inet.h>
#include <httplib.h>
#include <sys/socket.h>
#include <sys/stat.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <mutex>
#include <stdexcept>

namespace overta::history {

using json = nlohmann::ordered_json;

// This policy is sent on every answer through the default headers; it allows nothing by default,
// allows only this origin for script, style, images and fetches, and forbids framing and form
// posting.
const char* const kPageSecurityPolicy =
    "default-src 'none'; script-src 'self'; style-src 'self'; img-src 'self'; connect-src 'self'; "
    "base-uri 'none'; form-action 'none'; frame-ancestors 'none'";

namespace {

// A GET carries no body; anything longer than this is not the page's.
constexpr std::size_t kMostRequestBody = 64 * 1024;

std::int64_t NowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// Every answer, errors included, goes out as JSON with this one media type, so the page can parse
// each of them the same way.
void Answer(httplib::Response& res, int status, const json& body) {
    res.status = status;
    res.set_content(JsonText(body, -1), "application/json; charset=utf-8");
}

void Refuse(httplib::Response& res, int status, const std::string& why) { Answer(res, status, {{"error", why}}); }

// Every pair of the request's parameters is kept, repeats included, so ParsePageQuery can refuse a
// repeated name.
QueryParameters ParametersOf(const httplib::Request& req) {
    return QueryParameters(req.params.begin(), req.params.end());
}

}  // namespace

bool ParseListenAddress(const std::string& text, std::string& host, int& port) {
    // The last colon splits the host from the port, so "[::1]:8350" keeps its inner colons in the
    // host; a colon at 0 would mean an empty host.
    const auto colon = text.rfind(':');
    if (colon == std::string::npos || colon == 0) return false;
    std::string name = text.substr(0, colon);
    const std::string digits = text.substr(colon + 1);
    if (name.front() == '[') {
        if (name.size() < 3 || name.back() != ']') return false;
        name = name.substr(1, name.size() - 2);
    } else if (name.find(':') != std::string::npos) {
        return false;  // an IPv6 address needs its brackets, or its last group reads as the port
    }
    // Allowing at most five digits keeps std::stoi in range, the digit check refuses "+80" and
    // "-1", and 99999 is refused just below.
    if (digits.empty() || digits.size() > 5) return false;
    for (char c : digits)
        if (c < '0' || c > '9') return false;
    const int number = std::stoi(digits);
    if (number > 65535) return false;
    host = name;
    port = number;
    return true;
}

bool IsLoopbackHost(const std::string& host) {
    if (host == "localhost" || host == "::1") return true;
    in_addr address{};
    // inet_pton accepts only full dotted-quad text, so "127.1" does not count as loopback here;
    // after ntohl the first octet is the top byte, which is 127 for 127.0.0.1.
    return ::inet_pton(AF_INET, host.c_str(), &address) == 1 && (ntohl(address.s_addr) >> 24) == 127;
}

// The open history, one request at a time (a store connection is not shared
// between threads), with the station board that belongs to it.
class LinePageServer::StoreLink {
public:
    StoreLink(HistorySource source, std::string thisStation)
        : source_(std::move(source)), thisStation_(std::move(thisStation)) {}

    const HistorySource& Source() const { return source_; }
    const std::string& ThisStation() const { return thisStation_; }

    // Runs `use` on the open history, opening it first when it is closed or
    // its file is no longer the one open. A HistoryError closes it (the next
    // request opens it again) and goes on to the caller.
    template <typename Use>
    auto With(Use&& use) {
        // One lock spans the file check, the open, the use and the close, so two requests never
        // share the store or the board.
        std::lock_guard lock(mutex_);
        try {
            // A replaced file closes the store before the open below, so the same request already
            // reads the new file.
            if (store_ && FileMoved()) Close();
            if (!store_) Open();
            auto result = use(*store_, *board_);
            // This is set only after a use has succeeded, so the lastHeard in a 503 is the time of
            // the last good read.
            lastHeardMs_ = NowMs();
            return result;
        } catch (const HistoryError&) {
            // Closing drops the board too, since a board belongs to one open store; only
            // HistoryError is caught here, so other exceptions leave the store open and reach the
            // 500 handler.
            Close();
            throw;
        }
    }

    // 0 before the history was first read.
    std::int64_t LastHeardMs() {
        std::lock_guard lock(mutex_);
        return lastHeardMs_;
    }

private:
    struct FileId {
        dev_t device = 0;
        ino_t inode = 0;
        bool operator==(const FileId&) const = default;
    };

    // Device and inode name the file itself rather than its path, so a file renamed over the path
    // shows up as a different one.
    bool WatchedFile(FileId& id) const {
        struct stat info {};
        if (::stat(source_.watchedFile.c_str(), &info) != 0) return false;
        id = {info.st_dev, info.st_ino};
        return true;
    }

    // A station file that was removed, moved away or replaced: the open
    // connection would go on reading the old one.
    bool FileMoved() const {
        // A history without a watched path is never reopened for this reason.
        if (source_.watchedFile.empty()) return false;
        FileId now;
        return !WatchedFile(now) || !(now == fileId_);
    }

    void Open() {
        // The file's identity first: replaced in between, the next request
        // sees a different one and opens it again.
        if (!source_.watchedFile.empty() && !WatchedFile(fileId_))
            throw HistoryError("cannot open " + source_.watchedFile + ": " + std::strerror(errno));
        // If open throws, store_ stays null and the next request tries again.
        store_ = source_.open();
        board_ = std::make_unique<StationBoard>();
    }

    void Close() {
        board_.reset();
        store_.reset();
    }

    HistorySource source_;
    std::string thisStation_;
    std::mutex mutex_;
    std::unique_ptr<HistoryStore> store_;
    std::unique_ptr<StationBoard> board_;
    FileId fileId_;
    std::int64_t lastHeardMs_ = 0;
};

LinePageServer::LinePageServer(HistorySource source, std::string thisStation)
    : link_(std::make_unique<StoreLink>(std::move(source), std::move(thisStation))),
      http_(std::make_unique<httplib::Server>()) {
    Route();
}

LinePageServer::~LinePageServer() = default;

// Runs an empty use through With, so it does the same open and file test a request would, and
// leaves the store open when it works.
std::string LinePageServer::Check() {
    try {
        link_->With([](HistoryStore&, StationBoard&) { return 0; });
        return {};
    } catch (const HistoryError& e) {
        return e.what();
    }
}

void LinePageServer::Route() {
    httplib::Server& http = *http_;
    // Only SO_REUSEADDR: the library's default adds SO_REUSEPORT, which would
    // let a second server share the port and answer half the requests.
    http.set_socket_options([](int socket) {
        int yes = 1;
        ::setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    });
    // A body larger than this is refused by the library before any handler sees it.
    http.set_payload_max_length(kMostRequestBody);
    http.set_default_headers({{"Content-Security-Policy", kPageSecurityPolicy},
                              {"X-Content-Type-Options", "nosniff"},
                              {"Referrer-Policy", "no-referrer"},
                              {"Cache-Control", "no-store"}});

    http.set_pre_routing_handler([](const httplib::Request& req, httplib::Response& res) {
        // HEAD passes through to the GET routes; every other method gets a 405 with an Allow
        // header before routing.
        if (req.method == "GET" || req.method == "HEAD") return httplib::Server::HandlerResponse::Unhandled;
        res.set_header("Allow", "GET, HEAD");
        Refuse(res, 405, "only GET is answered here");
        return httplib::Server::HandlerResponse::Handled;
    });
    http.set_error_handler(httplib::Server::HandlerWithResponse([](const httplib::Request&, httplib::Response& res) {
        // A body that is already set means a handler wrote its own error (400, 404 or 503); only
        // the library's bare errors, such as an unknown path's 404, are given a JSON one here.
        if (!res.body.empty()) return httplib::Server::HandlerResponse::Unhandled;
        Refuse(res, res.status, res.status == 404 ? "no such page" : "the request cannot be answered");
        return httplib::Server::HandlerResponse::Handled;
    }));
    http.set_exception_handler([](const httplib::Request&, httplib::Response& res, std::exception_ptr error) {
        // An exception that is not a std::exception is reported as "unknown".
        std::string why = "unknown";
        try {
            std::rethrow_exception(error);
        } catch (const std::exception& e) {
            why = e.what();
        } catch (...) {
        }
        Refuse(res, 500, "the server failed: " + why);
    });

    for (auto& file : PageFiles()) {
        const std::string type = PageFileType(file.name);
        // Each route captures its own copy of the file entry and of its type, so type.c_str()
        // stays valid for as long as the handler lives.
        const auto serve = [file, type](const httplib::Request&, httplib::Response& res) {
            res.set_content(file.bytes.data(), file.bytes.size(), type.c_str());
        };
        http.Get("/" + file.name, serve);
        if (file.name == "index.html") http.Get("/", serve);
    }

    StoreLink* const link = link_.get();  // lives as long as the server, which holds the handlers
    // Runs a view on the history; 503 while it cannot be read.
    const auto view = [link](httplib::Response& res, const auto& read) {
        try {
            // A successful view is always answered with 200, even when its JSON is null, as
            // /api/runs/RUN returns when there is no match.
            Answer(res, 200, link->With(read));
        } catch (const HistoryError& e) {
            const std::int64_t heard = link->LastHeardMs();
            // lastHeard is null before the history was ever read; otherwise it is the time of the
            // last good read.
            Answer(res, 503,
                   {{"error", std::string("the history cannot be read: ") + e.what()},
                    {"lastHeard", heard > 0 ? json(TimestampText(heard)) : json(nullptr)}});
        }
    };
    // The query of a view, or a 400 and nothing.
    const auto query = [](const httplib::Request& req, httplib::Response& res, PageView kind) {
        PageQuery q;
        const std::string why = ParsePageQuery(ParametersOf(req), kind, q);
        if (!why.empty()) Refuse(res, 400, why);
        return why.empty() ? std::optional<PageQuery>(std::move(q)) : std::nullopt;
    };

    http.Get("/api/stations", [link, view](const httplib::Request& req, httplib::Response& res) {
        if (!req.params.empty()) return Refuse(res, 400, "the stations take no parameters");
        view(res, [link](HistoryStore& store, StationBoard& board) {
            // One clock reading is used both for the board's refresh and for the answer, so nowMs
            // matches the time the board judged runs by.
            const std::int64_t now = NowMs();
            json stations = json::array();
            for (const auto& record : board.Refresh(store, now, link->ThisStation())) stations.push_back(ToJson(record));
            return json{{"now", TimestampText(now)},
                        {"nowMs", now},
                        {"history", link->Source().shown},
                        {"station", link->ThisStation()},
                        {"stations", std::move(stations)}};
        });
    });
    http.Get("/api/runs", [link, view, query](const httplib::Request& req, httplib::Response& res) {
        const auto q = query(req, res, PageView::Runs);
        if (!q) return;
        view(res, [&](HistoryStore& store, StationBoard&) {
            json runs = json::array();
            for (const auto& record : LatestRuns(store, q->filter, q->limit, NowMs(), link->ThisStation()))
                runs.push_back(ToJson(record));
            return runs;
        });
    });
    http.Get(R"(/api/runs/([^/]+))", [link, view](const httplib::Request& req, httplib::Response& res) {
        const std::string run = req.matches[1];
        if (!req.params.empty()) return Refuse(res, 400, "a run takes no parameters");
        // This check runs before the store is touched, so an id that is too short gets a 400
        // without the history being opened.
        if (!RunIdPrefixRange(run)) return Refuse(res, 400, "a run is named by its id or at least 4 of its first characters");
        std::optional<RunRecord> found;
        view(res, [&](HistoryStore& store, StationBoard&) {
            found = store.Find(run);
            // No match, or an ambiguous prefix, is answered as null here and turned into a 404
            // below.
            if (!found) return json(nullptr);
            // The stored verdict is replaced by the one shown from this station, as in the other
            // views.
            found->verdict =
                ShownVerdict(found->verdict, found->station, found->pid, found->processStart, link->ThisStation());
            return ToJson(*found);
        });
        // A 503 from view also leaves found empty; checking the status keeps that 503 from
        // becoming a 404.
        if (res.status == 200 && !found) Refuse(res, 404, "no run " + run + " (or more than one starts so)");
    });
    http.Get("/api/stats", [link, view, query](const httplib::Request& req, httplib::Response& res) {
        const auto q = query(req, res, PageView::Stats);
        if (!q) return;
        view(res, [&](HistoryStore& store, StationBoard&) {
            return StatsJson(ComputeGroupedStats(store, q->filter, link->ThisStation(), q->by), q->by);
        });
    });
    http.Get("/api/failing-steps", [link, view, query](const httplib::Request& req, httplib::Response& res) {
        const auto q = query(req, res, PageView::FailingSteps);
        if (!q) return;
        view(res, [&](HistoryStore& store, StationBoard&) {
            json steps = json::array();
            for (const auto& s : CountFailingSteps(store, q->filter, link->ThisStation()))
                steps.push_back({{"step", s.step}, {"runs", s.runs}});
            return steps;
        });
    });
}

int LinePageServer::Bind(const std::string& host, int port) {
    // errno is cleared first, so any reason in the message comes from this bind and not from an
    // earlier call.
    errno = 0;
    // Port 0 asks the library for any free port and returns the one it bound; a given port returns
    // itself, or -1 when it cannot be bound.
    const int bound = port == 0 ? http_->bind_to_any_port(host) : (http_->bind_to_port(host, port) ? port : -1);
    if (bound <= 0) {
        const std::string why = errno != 0 ? std::string(": ") + std::strerror(errno) : std::string();
        throw std::runtime_error("cannot listen on " + host + ":" + std::to_string(port) + why);
    }
    return bound;
}

bool LinePageServer::Serve() { return http_->listen_after_bind(); }

void LinePageServer::Stop() { http_->stop(); }

}  // namespace overta::history
