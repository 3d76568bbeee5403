// `ovhistory serve` over HTTP, without a browser: what it answers and what
// it refuses (404 for a path it does not serve, 400 for a query it cannot
// read, 405 for anything but GET), the policy on every answer, its JSON
// being the tool's own `stats --json`, `export --json` and `show --json`,
// a history that goes away and comes back, and its command line.
#include "LinePageFixture.h"

#include "history/PostgresHistory.h"
#include "tests/support/PostgresCluster.h"

#include <netinet/in.h>
#include <sys/socket.h>

#include <nlohmann/json.hpp>

namespace overta::testing {
namespace {

using json = nlohmann::json;

constexpr const char* kPolicy =
    "default-src 'none'; script-src 'self'; style-src 'self'; img-src 'self'; connect-src 'self'; "
    "base-uri 'none'; form-action 'none'; frame-ancestors 'none'";

class LinePageHttpTest : public LinePageFixture {
protected:
    void SetUp() override {
        LinePageFixture::SetUp();
        FillLine();
    }

    // ovhistory's own output for the same history, as station-a sees it.
    json Tool(const std::vector<std::string>& args) {
        std::vector<std::string> all = args;
        all.insert(all.end(), {"--history", "sqlite:" + Path()});
        ChildProcess tool(OVHISTORY_PATH, all, {{"OVERTA_STATION", kThisStation}, {"OVERTA_HISTORY", ""}}, folder_,
                          "ovhistory");
        EXPECT_EQ(tool.Wait(), 0) << tool.Err();
        return json::parse(tool.Out(), nullptr, false);
    }
};

// The paths mix near misses of served ones (a trailing slash, an extra segment, a longer name),
// traversal attempts (plain and percent-encoded), a doubled slash and the history file's own name;
// every one must get the same JSON 404 and still carry the policy.
TEST_F(LinePageHttpTest, APathItDoesNotServeIsNotFound) {
    auto& server = Serve();
    // The steps path is built from a real run id, so only the extra "/steps" segment makes it
    // unknown.
    for (const std::string& path : std::vector<std::string>{"/nope", "/api", "/api/", "/api/runs/", "/api/runs/" + LineRunId(1) + "/steps", "/api/stationsx",
          "/page.js/x", "/index.htm", "/../etc/passwd", "/%2e%2e/%2e%2e/etc/passwd",
          "//api/stations", "/history.sqlite"}) {
        const auto answer = server.Get(path);
        EXPECT_EQ(answer.status, 404) << path;
        EXPECT_EQ(answer.Json().value("error", ""), "no such page") << path << ": " << answer.body;
        EXPECT_EQ(answer.Header("Content-Security-Policy"), kPolicy) << path;
    }
    // A run that is not there, well named, is not found either.
    const auto missing = server.Get("/api/runs/0000dead");
    EXPECT_EQ(missing.status, 404);
    // A well-formed id that matches no run is a 404 with its own message, not the 400 that an
    // ill-formed id gets.
    EXPECT_EQ(missing.Json().value("error", ""), "no run 0000dead (or more than one starts so)");
    // After all the refused paths, the process must still be alive: a refusal never ends the
    // server.
    EXPECT_TRUE(server.Process().Running());
}

TEST_F(LinePageHttpTest, AQueryItCannotReadIsABadRequestThatSaysWhy) {
    auto& server = Serve();
    // Each case pairs a query with a fragment of the reason the server must give. The limit of
    // twenty nines overflows any integer and must still be a 400, not a crash. A percent-encoded
    // "<script>" day is refused like any other unreadable day. Duplicated keys, unknown keys and
    // keys that belong to another view are all refused.
    const std::vector<std::pair<std::string, std::string>> cases{
        {"/api/runs?verdict=maybe", "verdict takes"},
        {"/api/runs?limit=0", "limit takes"},
        {"/api/runs?limit=99999999999999999999", "limit takes"},
        {"/api/runs?day=2026-02-30", "day takes"},
        {"/api/runs?day=%3Cscript%3E", "day takes"},
        {"/api/runs?from=2026-12-13&to=2026-12-01", "from must be before to"},
        {"/api/runs?station=a&station=b", "more than once"},
        {"/api/runs?bogus=1", "unknown parameter: bogus"},
        {"/api/stats?by=week", "by takes"},
        {"/api/stats?limit=5", "unknown parameter: limit"},
        {"/api/failing-steps?day=today", "day takes"},
        {"/api/stations?station=station-a", "the stations take no parameters"},
        {"/api/runs/" + LineRunId(1) + "?x=1", "a run takes no parameters"},
        {"/api/runs/xyz", "a run is named by its id"},
        {"/api/runs/5a9", "a run is named by its id"},
    };
    for (const auto& [path, why] : cases) {
        const auto answer = server.Get(path);
        EXPECT_EQ(answer.status, 400) << path;
        // Only a substring of the error is checked, so the full message can say more than the
        // fragment given here.
        EXPECT_NE(answer.Json().value("error", "").find(why), std::string::npos) << path << ": " << answer.body;
        // Refusals are JSON too: the content type is checked on each 400.
        EXPECT_EQ(answer.Header("Content-Type"), "application/json; charset=utf-8") << path;
    }
    EXPECT_TRUE(server.Process().Running());
}

TEST_F(LinePageHttpTest, OnlyGetIsAnswered) {
    auto& server = Serve();
    // OPTIONS is refused like the methods that write. The paths cover an API route, the page and
    // an unknown path, so 405 comes before the 404 check.
    for (const char* method : {"POST", "PUT", "DELETE", "PATCH", "OPTIONS"}) {
        for (const char* path : {"/api/runs", "/", "/nope"}) {
            const auto answer = server.Get(path, method);
            EXPECT_EQ(answer.status, 405) << method << " " << path;
            // The Allow header names HEAD as well, and HEAD is checked below to be answered.
            EXPECT_EQ(answer.Header("Allow"), "GET, HEAD") << method << " " << path;
        }
    }
    // HEAD on a JSON route gets 200, unlike the five refused methods.
    EXPECT_EQ(server.Get("/api/stations", "HEAD").status, 200);
}

TEST_F(LinePageHttpTest, ThePageAndItsFilesComeFromTheToolWithThePolicy) {
    auto& server = Serve();
    // Each served file is paired with the exact Content-Type it must carry. The JSON route is
    // included so the policy and nosniff checks cover API answers as well as static files.
    const std::vector<std::pair<std::string, std::string>> files{{"/", "text/html; charset=utf-8"},
                                                                 {"/index.html", "text/html; charset=utf-8"},
                                                                 {"/page.js", "text/javascript; charset=utf-8"},
                                                                 {"/page.css", "text/css; charset=utf-8"},
                                                                 {"/icon.svg", "image/svg+xml"},
                                                                 {"/api/stations", "application/json; charset=utf-8"}};
    for (const auto& [path, type] : files) {
        const auto answer = server.Get(path);
        EXPECT_EQ(answer.status, 200) << path;
        EXPECT_EQ(answer.Header("Content-Type"), type) << path;
        EXPECT_EQ(answer.Header("Content-Security-Policy"), kPolicy) << path;
        EXPECT_EQ(answer.Header("X-Content-Type-Options"), "nosniff") << path;
        // Nothing the page needs comes from elsewhere.
        EXPECT_EQ(answer.body.find("http://", answer.body.find("http://www.w3.org/2000/svg") + 1), std::string::npos)
            << path;
        EXPECT_EQ(answer.body.find("https://"), std::string::npos) << path;
    }
    const std::string page = server.Get("/").body;
    // Addresses relative to the page's own: it works under a path of the
    // line's web server too.
    EXPECT_NE(page.find(R"(<script src="page.js" defer></script>)"), std::string::npos);
    EXPECT_NE(page.find(R"(<link rel="stylesheet" href="page.css">)"), std::string::npos);
    // An attribute value that starts with "/" would address the server's root and break the page
    // when it is served under a sub-path.
    EXPECT_EQ(page.find(R"(="/)"), std::string::npos) << "no address from the server's root";
    // U-1001 is a unit in the fixture's history, so finding it would mean the HTML was rendered
    // with data.
    EXPECT_EQ(page.find("U-1001"), std::string::npos) << "the page's HTML holds no data; its script fetches it";
}

TEST_F(LinePageHttpTest, ItsJsonIsTheToolsOwn) {
    auto& server = Serve();
    // Stats: by day, station and firmware, exactly `stats --json`.
    EXPECT_EQ(server.Get("/api/stats").Json(), Tool({"stats", "--json"}));
    EXPECT_EQ(server.Get("/api/stats?station=station-b&verdict=fail").Json(),
              Tool({"stats", "--json", "--station", "station-b", "--verdict", "fail"}));
    // Runs: `export --json`'s records, newest first.
    json exported = Tool({"export", "--json"});
    // The fixture's line holds eight runs. Without this guard, the indexing below could read past
    // the end.
    ASSERT_EQ(exported.size(), 8u);
    // The reversal assumes export lists oldest first; the server lists newest first.
    std::reverse(exported.begin(), exported.end());
    EXPECT_EQ(server.Get("/api/runs").Json(), exported);
    json two = json::array({exported[0], exported[1]});
    // A limit keeps the newest records, so the two newest come first.
    EXPECT_EQ(server.Get("/api/runs?limit=2").Json(), two);
    EXPECT_EQ(exported[0]["verdict"], "interrupted") << "the killed run, by the readers' one rule";
    // One run: `show --json`, also by its first characters.
    EXPECT_EQ(server.Get("/api/runs/" + LineRunId(3)).Json(), Tool({"show", LineRunId(3), "--json"}));
    // The interrupted verdict of run 5 is checked on the single-run route too, not only in the
    // list.
    EXPECT_EQ(server.Get("/api/runs/" + LineRunId(5)).Json()["verdict"], "interrupted");
    // The stations: every station's newest run, as a record.
    const json stations = server.Get("/api/stations").Json();
    EXPECT_EQ(stations["station"], kThisStation);
    EXPECT_EQ(stations["history"], "sqlite:" + Path());
    // The board has one record per station. The first record is the newest run overall, and the
    // second is run 8, compared as the tool's `show` output.
    ASSERT_EQ(stations["stations"].size(), 2u);
    EXPECT_EQ(stations["stations"][0], exported[0]);
    EXPECT_EQ(stations["stations"][1], Tool({"show", LineRunId(8), "--json"}));
    // Each failing step is counted once per failed run. With equal counts, calibration comes
    // before download.
    EXPECT_EQ(server.Get("/api/failing-steps").Json(),
              json::parse(R"([{"step":"calibration","runs":1},{"step":"download","runs":1}])"));
}

TEST_F(LinePageHttpTest, AHistoryThatGoesAwayIsReportedAndReadAgainWhenItIsBack) {
    auto& server = Serve();
    ASSERT_EQ(server.Get("/api/stations").status, 200);
    // The test's writer handle is dropped before the file is renamed away.
    writer_.reset();
    std::filesystem::rename(Path(), Path() + ".away");
    // The list includes a single-run route, so a missing history is a 503 there too, not a 404.
    for (const char* path : {"/api/stations", "/api/runs", "/api/stats", "/api/failing-steps", "/api/runs/5a9e0000"}) {
        const auto answer = server.Get(path);
        EXPECT_EQ(answer.status, 503) << path;
        const json body = answer.Json();
        EXPECT_NE(body.value("error", "").find("the history cannot be read: cannot open " + Path()), std::string::npos)
            << path << ": " << answer.body;
        // lastHeard is a string here because the history was read once at the start of the test.
        // Compare the test below, where it is null.
        EXPECT_TRUE(body["lastHeard"].is_string()) << "when it was last read: " << answer.body;
    }
    // The static page is still served with the history gone.
    EXPECT_EQ(server.Get("/").status, 200) << "the page itself needs no history";

    // Back: read again. Then replaced by another history: that one is read.
    std::filesystem::rename(Path() + ".away", Path());
    // After the rename back, the same server answers with all eight runs, with no restart.
    EXPECT_EQ(server.Get("/api/runs").Json().size(), 8u);
    // The SQLite file is removed along with its -wal and -shm side files. Without that, the next
    // save could pick up the old journal instead of starting a new history.
    for (const char* part : {"", "-wal", "-shm"}) std::filesystem::remove(Path() + part);
    // The only run in the new history is from station-c. A board with exactly one station proves
    // the old history is no longer read.
    Save(LineRun(20, "station-c", "U-3001", "5.22", now_ - kMinuteMs));
    const json stations = server.Get("/api/stations").Json();
    ASSERT_EQ(stations["stations"].size(), 1u) << stations.dump();
    EXPECT_EQ(stations["stations"][0]["station"], "station-c");
    EXPECT_TRUE(server.Process().Running());
}

// The line's server: the page reads it as the other commands do, and a
// server that stops and starts again is read again without a restart.
TEST_F(LinePageHttpTest, ALineServerThatStopsIsReportedAndReadAgainWhenItIsBack) {
    PostgresCluster cluster;
    ASSERT_TRUE(cluster.Ready()) << cluster.Error();
    {
        PostgresHistory line(cluster.Url());
        // Runs 1, 6 and 8 are copied from the SQLite history into the cluster. The count of three
        // is what the server must report once the cluster is back.
        for (int id : {1, 6, 8}) line.Save(*Writer().Find(LineRunId(id)));
    }
    // The server is built directly instead of through Serve(), so it can be pointed at the
    // cluster's URL instead of the SQLite file.
    server_ = std::make_unique<PageServerProcess>(folder_, cluster.Url(), kThisStation);
    ASSERT_TRUE(server_->Serving());
    auto& server = *server_;
    const json stations = server.Get("/api/stations").Json();
    EXPECT_EQ(stations["history"], cluster.Url());
    ASSERT_EQ(stations["stations"].size(), 2u) << stations.dump();
    // Run 8 is the newest on the second station in the board's order.
    EXPECT_EQ(stations["stations"][1]["runId"], LineRunId(8));

    ASSERT_TRUE(cluster.Stop());
    const auto away = server.Get("/api/runs");
    EXPECT_EQ(away.status, 503) << away.body;
    // Only the error's prefix is checked. Unlike the SQLite case, the reason after it comes from
    // the database connection.
    EXPECT_NE(away.Json().value("error", "").find("the history cannot be read: "), std::string::npos) << away.body;
    EXPECT_TRUE(away.Json()["lastHeard"].is_string()) << away.body;

    // The same server process answers again after the cluster restarts, with no restart of its
    // own.
    ASSERT_TRUE(cluster.Start());
    const auto back = server.Get("/api/runs");
    EXPECT_EQ(back.status, 200) << back.body;
    EXPECT_EQ(back.Json().size(), 3u);
    EXPECT_TRUE(server.Process().Running());
}

TEST_F(LinePageHttpTest, AHistoryThatIsNotThereAtTheStartIsWaitedFor) {
    // The history is moved away before the server starts, so the server's first read fails.
    writer_.reset();
    std::filesystem::rename(Path(), Path() + ".later");
    auto& server = Serve();
    // Starting without a history is not fatal: the server says so on stderr and keeps serving.
    EXPECT_NE(server.Process().Err().find("ovhistory: the history cannot be read yet"), std::string::npos)
        << server.Process().Err();
    const auto answer = server.Get("/api/runs");
    EXPECT_EQ(answer.status, 503);
    // lastHeard is null because this server has never read the history.
    EXPECT_TRUE(answer.Json()["lastHeard"].is_null()) << "never read: " << answer.body;
    std::filesystem::rename(Path() + ".later", Path());
    EXPECT_EQ(server.Get("/api/runs").status, 200);
}

TEST_F(LinePageHttpTest, TheCommandLineListensWhereToldAndStopsOnSignal) {
    // A wrong address is a wrong command line.
    for (const char* listen : {"8350", "127.0.0.1:99999", "[::1]8350", "127.0.0.1:port"}) {
        ChildProcess serve(OVHISTORY_PATH, {"serve", "--listen", listen, "--history", "sqlite:" + Path()}, {},
                           folder_, "bad-listen");
        EXPECT_EQ(serve.Wait(), 2) << listen;
        EXPECT_NE(serve.Err().find("--listen takes HOST:PORT"), std::string::npos) << serve.Err();
    }
    // A port another program holds: said, exit 1.
    const int taken = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(taken, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(taken, 1), 0);
    socklen_t size = sizeof address;
    ::getsockname(taken, reinterpret_cast<sockaddr*>(&address), &size);
    const std::string port = std::to_string(ntohs(address.sin_port));
    ChildProcess busy(OVHISTORY_PATH, {"serve", "--listen", "127.0.0.1:" + port, "--history", "sqlite:" + Path()}, {},
                      folder_, "busy");
    // A port in use is exit code 1, distinct from the 2 for a bad --listen.
    EXPECT_EQ(busy.Wait(), 1);
    EXPECT_NE(busy.Err().find("ovhistory: cannot listen on 127.0.0.1:" + port), std::string::npos) << busy.Err();
    ::close(taken);

    // Serving, it says where; SIGTERM ends it with 0.
    auto& server = Serve();
    // The startup line names both the page's URL and the history it reads.
    EXPECT_NE(server.Process().Out().find("ovhistory: the line's page is at " + server.Url("/") +
                                          " (history: sqlite:" + Path() + ")"),
              std::string::npos)
        << server.Process().Out();
    server.Process().Signal(SIGTERM);
    // SIGTERM must end the process with 0 within ten seconds.
    EXPECT_EQ(server.Process().Wait(std::chrono::seconds(10)), 0);
}

}  // namespace
}  // namespace overta::testing
