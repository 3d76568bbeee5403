// The line-wide history on a real PostgreSQL server that the test starts
// itself (a throwaway cluster, see PostgresCluster): two stations updating
// at the same time, the server going down in the middle of a run and coming
// back, the server answering the same queries as a station's file, records
// it refuses, readers without write access, and passwords that must never
// show.
#include "RecordFixtures.h"
#include "StationProcess.h"

#include "history/OutboxSync.h"
#include "history/PostgresHistory.h"
#include "history/RunStats.h"
#include "history/ServerModuleSync.h"
#include "history/SqliteHistory.h"
#include "tests/support/PostgresCluster.h"
#include "tests/support/TestFolder.h"

#include <libpq-fe.h>
#include <nlohmann/json.hpp>

#include <sys/stat.h>

#include <chrono>
#include <fstream>
#include <set>
#include <thread>

namespace overta::testing {
namespace {

using namespace overta::history;

class PostgresHistoryTest : public ::testing::Test {
protected:
    // One cluster for the suite: initdb costs a second or two.
    static void SetUpTestSuite() { cluster_ = new PostgresCluster(); }
    static void TearDownTestSuite() {
        delete cluster_;
        cluster_ = nullptr;
    }
    void SetUp() override {
        ASSERT_TRUE(cluster_->Ready() || cluster_->Start()) << cluster_->Error();
        // Each test starts from an empty server (the first connection makes the table).
        { PostgresHistory migrate(cluster_->Url()); }
        PGconn* conn = PQconnectdb(cluster_->Url().c_str());
        ASSERT_EQ(PQstatus(conn), CONNECTION_OK) << PQerrorMessage(conn);
        PQclear(PQexec(conn, "TRUNCATE overta_runs"));
        PQfinish(conn);
    }
    // Runs SQL as the cluster's owner: the error text, empty when it worked.
    static std::string Sql(const std::string& sql) {
        PGconn* conn = PQconnectdb(cluster_->Url().c_str());
        std::string error = PQstatus(conn) == CONNECTION_OK ? "" : PQerrorMessage(conn);
        if (error.empty()) {
            PGresult* r = PQexec(conn, sql.c_str());
            const auto status = PQresultStatus(r);
            if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) error = PQresultErrorMessage(r);
            PQclear(r);
        }
        PQfinish(conn);
        return error;
    }

    static constexpr const char* kReaderPassword = "Sekr3t-pw";
    // The role `ovreader`: it may only read the history, and must give its
    // password. The cluster trusts its owner, so the role's line goes first
    // in pg_hba.conf.
    static void MakeReaderRole() {
        ASSERT_EQ(Sql("DO $$ BEGIN IF NOT EXISTS (SELECT FROM pg_roles WHERE rolname = 'ovreader') THEN "
                      "CREATE ROLE ovreader LOGIN PASSWORD 'Sekr3t-pw'; END IF; END $$"),
                  "");
        ASSERT_EQ(Sql("GRANT SELECT ON overta_runs, overta_history_schema TO ovreader"), "");
        const auto hba = std::filesystem::path(cluster_->Folder()) / "data" / "pg_hba.conf";
        std::string text;
        {
            std::ifstream in(hba);
            text.assign(std::istreambuf_iterator<char>(in), {});
        }
        const std::string line = "local all ovreader scram-sha-256\n";
        if (text.rfind(line, 0) == 0) return;
        std::ofstream(hba, std::ios::trunc) << line << text;
        ASSERT_EQ(Sql("SELECT pg_reload_conf()"), "");
        // The server reads the file again on its own time.
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        for (;;) {
            PGconn* conn = PQconnectdb(ReaderUrl("").c_str());
            const bool asks = PQstatus(conn) != CONNECTION_OK;
            PQfinish(conn);
            if (asks) break;
            ASSERT_LT(std::chrono::steady_clock::now(), end) << "awaited the server asking ovreader for a password";
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    }
    static std::string ReaderUrl(const std::string& password) {
        return "postgresql://ovreader" + (password.empty() ? "" : ":" + password) + "@/postgres?host=" +
               cluster_->Folder() + "&port=5432";
    }

    // ovhistory with a history folder of its own in `folder` and no password
    // from this machine's user.
    static int HistoryTool(const std::filesystem::path& folder, const std::vector<std::string>& args,
                           std::map<std::string, std::string> settings, std::string& out, std::string& err) {
        std::map<std::string, std::string> all{{"OVERTA_HISTORY", ""},
                                               {"XDG_STATE_HOME", (folder / "xdg").string()},
                                               {"HOME", folder.string()},
                                               {"PGPASSWORD", ""},
                                               {"PGPASSFILE", (folder / "no-pgpass").string()}};
        for (auto& [key, value] : settings) all[key] = value;
        ChildProcess child(OVHISTORY_PATH, args, all, folder, "ovhistory");
        const int code = child.Wait();
        out = child.Out();
        err = child.Err();
        return code;
    }

    static std::multiset<std::string> ServerRunIds() {
        PostgresHistory server(cluster_->Url());
        std::multiset<std::string> ids;
        for (const auto& r : server.List({})) ids.insert(r.runId);
        return ids;
    }

    static PostgresCluster* cluster_;
};

PostgresCluster* PostgresHistoryTest::cluster_ = nullptr;

TEST_F(PostgresHistoryTest, TheServerKeepsWhatAStationFileKeepsAndAnswersTheSame) {
    const overta::testing::ScopedTestFolder folder("ovh-pg-file");
    const std::string file = folder.File("history.sqlite");
    std::vector<RunRecord> records;
    for (int i = 0; i < 300; ++i) {
        char id[40];
        std::snprintf(id, sizeof id, "5e1f0000-0000-4000-8000-%012d", i);
        RunRecord r = history::testing::SampleRecord(id, 1'790'000'000'000 + i * 3'600'000LL);
        r.station = i % 3 == 0 ? "s1" : "s2";
        r.unit = "U" + std::to_string(i % 7);
        r.verdict = i % 5 == 0 ? kVerdictFail : kVerdictPass;
        r.retries = i % 4;
        r.endedAt = r.startedAt + 1000 + (i * 7919) % 5000;
        r.image.version = i % 2 == 0 ? "5.20" : "5.21";
        records.push_back(r);
    }
    {
        SqliteHistory local(file);
        local.SaveMany(records);
        PostgresHistory server(cluster_->Url());
        server.SaveMany(records);
        server.SaveMany(records);  // a second time: replaced, never doubled
        EXPECT_EQ(server.SchemaVersion(), PostgresHistory::kSchemaVersion);

        RunFilter filter;
        EXPECT_EQ(ComputeStats(server, filter, "s1"), ComputeStats(local, filter, "s1"));
        filter.station = "s2";
        filter.verdict = kVerdictPass;
        filter.from = records[50].startedAt;
        EXPECT_EQ(ComputeStats(server, filter, "s1"), ComputeStats(local, filter, "s1"));
        const auto serverList = server.List(filter);
        const auto localList = local.List(filter);
        ASSERT_EQ(serverList.size(), localList.size());
        for (std::size_t i = 0; i < serverList.size(); ++i) EXPECT_EQ(serverList[i].runId, localList[i].runId);
        EXPECT_EQ(server.List({}).size(), records.size());
        const auto found = server.Find("5E1F0000-0000-4000-8000-000000000042");
        ASSERT_TRUE(found) << "a prefix typed in upper case";
        EXPECT_EQ(*found, *local.Find("5e1f0000-0000-4000-8000-000000000042"));
        std::size_t exported = 0;
        server.ForEachRecord({}, [&](const RunRecord&) { ++exported; });
        EXPECT_EQ(exported, records.size());
    }
}

TEST_F(PostgresHistoryTest, TwoStationsUpdatingAtOnceLandOnTheServerOnceEach) {
    StationProcess a("station-a", {{"OVERTA_HISTORY", cluster_->Url()}});
    StationProcess b("station-b", {{"OVERTA_HISTORY", cluster_->Url()}});
    auto toolA = a.StartUpdate("UNIT-A1");
    auto toolB = b.StartUpdate("UNIT-B1");
    EXPECT_EQ(toolA->Wait(), 1) << toolA->Out() << toolA->Err();
    EXPECT_EQ(toolB->Wait(), 1) << toolB->Out() << toolB->Err();
    EXPECT_EQ(toolA->Err().find("run history:"), std::string::npos) << toolA->Err();
    auto again = a.StartUpdate("UNIT-A2", "again");
    EXPECT_EQ(again->Wait(), 1) << again->Out() << again->Err();

    const auto runA1 = nlohmann::json::parse(a.Read("FW_UpdateResult.json"));  // the second run of station a
    const auto runB1 = nlohmann::json::parse(b.Read("FW_UpdateResult.json"));
    std::string out;
    ASSERT_EQ(a.History({"list", "--csv"}, out), 0);  // OVERTA_HISTORY names the server: the line's list
    EXPECT_NE(out.find(runB1["runId"].get<std::string>()), std::string::npos) << out;
    EXPECT_NE(out.find(runA1["runId"].get<std::string>()), std::string::npos) << out;
    const auto ids = ServerRunIds();
    EXPECT_EQ(ids.size(), 3u);
    EXPECT_EQ(std::set<std::string>(ids.begin(), ids.end()).size(), 3u);
    ASSERT_EQ(a.History({"list", "--csv", "--station", "station-b"}, out), 0);
    EXPECT_NE(out.find("UNIT-B1"), std::string::npos);
    EXPECT_EQ(out.find("UNIT-A"), std::string::npos);
    ASSERT_EQ(a.History({"--local", "list", "--csv"}, out), 0);
    EXPECT_EQ(out.find("UNIT-B1"), std::string::npos) << "a station's file holds its own runs";
    ASSERT_EQ(b.History({"sync"}, out), 0);
    EXPECT_EQ(out, "sent 0 record(s), 0 left in the outbox\n");
}

TEST_F(PostgresHistoryTest, AServerDownInTheMiddleOfARunGetsTheRecordOnceBySync) {
    StationProcess station("station-a", {{"OVERTA_HISTORY", cluster_->Url()}});
    auto first = station.StartUpdate("UNIT-1", "first");
    ASSERT_EQ(first->Wait(), 1) << first->Out() << first->Err();

    // The controller leaves the bus when the tool opens it the second time
    // (after the erase's reset) and comes back only when the test puts it
    // back: the server is down before the run can end, however long it takes
    // to stop on a loaded machine.
    ASSERT_EQ(ChildProcess::Run(OVSIM_PATH, {"fault", "line1", "vanish-at", "--op", "OpenHIDDevice", "--count", "2"},
                                station.Settings(), station.Folder(), "fault"),
              0)
        << station.Read("fault.err");
    auto tool = station.StartUpdate("UNIT-2");
    ASSERT_TRUE(tool->WaitForOutput("Erase Finish!")) << tool->Out();
    ASSERT_TRUE(cluster_->Stop());
    // Put back only once it has left: a plug before the second open would be
    // undone by the vanish that follows.
    const auto vanished = [&] {
        ChildProcess::Run(OVSIM_PATH, {"show", "line1"}, station.Settings(), station.Folder(), "show");
        return station.Read("show.out").find("n=2 seen=2") != std::string::npos;
    };
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!vanished() && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ASSERT_TRUE(vanished()) << "awaited the controller leaving at the tool's second open\n" << station.Read("show.out");
    ASSERT_EQ(ChildProcess::Run(OVSIM_PATH, {"plug", "line1"}, station.Settings(), station.Folder(), "plug"), 0)
        << station.Read("plug.err");
    EXPECT_EQ(tool->Wait(), 1) << "the update passes whatever the server does\n" << tool->Out() << tool->Err();
    EXPECT_NE(tool->Err().find("oVertaUpdate: run history: server not reachable"), std::string::npos) << tool->Err();
    EXPECT_EQ(station.Read("TS_Log.txt"), "FW Version: 5.20\r\nResult: Pass");
    const std::string lateRun = nlohmann::json::parse(station.Read("FW_UpdateResult.json"))["runId"];

    std::string out, err;
    EXPECT_EQ(station.History({"sync"}, out, &err), 1) << "still down";
    EXPECT_EQ(out, "sent 0 record(s), 1 left in the outbox\n");
    ASSERT_TRUE(cluster_->Start()) << cluster_->Error();
    ASSERT_EQ(station.History({"sync"}, out, &err), 0) << err;
    EXPECT_EQ(out, "sent 1 record(s), 0 left in the outbox\n");
    ASSERT_EQ(station.History({"sync"}, out), 0);
    EXPECT_EQ(out, "sent 0 record(s), 0 left in the outbox\n");

    const auto ids = ServerRunIds();
    EXPECT_EQ(ids.size(), 2u);
    EXPECT_EQ(ids.count(lateRun), 1u);
    ASSERT_EQ(station.History({"show", lateRun, "--json"}, out), 0);
    EXPECT_EQ(nlohmann::json::parse(out)["verdict"], "pass");
    EXPECT_EQ(nlohmann::json::parse(out)["unit"], "UNIT-2");
}

TEST_F(PostgresHistoryTest, AResentRecordReplacesItselfOnTheServer) {
    const overta::testing::ScopedTestFolder folder("ovh-pg-outbox");
    {
        SqliteHistory local(folder.File("history.sqlite"));
        RunRecord r = history::testing::SampleRecord("5e1f0000-0000-4000-8000-00000000a001");
        r.verdict = kVerdictStarted;
        local.SaveAndQueue(r);
        EXPECT_EQ(SyncOutbox(local, cluster_->Url(), 0).sent, 1u);
        // The answer was lost: the same record queued and sent again, now ended.
        r.verdict = kVerdictInterrupted;
        local.SaveAndQueue(r);
        const SyncResult again = SyncOutbox(local, cluster_->Url(), 0);
        EXPECT_EQ(again.sent, 1u);
        EXPECT_TRUE(again.error.empty()) << again.error;
        PostgresHistory server(cluster_->Url());
        const auto runs = server.List({});
        ASSERT_EQ(runs.size(), 1u);
        EXPECT_EQ(runs[0].verdict, kVerdictInterrupted);
    }
}

// The update tool links no server client: it sends its outbox through the
// module beside it. A module that is not there sends nothing and keeps every
// record queued, with one line naming the file; the module built with the
// tool sends them all.
TEST_F(PostgresHistoryTest, TheUpdateToolSendsItsOutboxThroughTheModule) {
    const overta::testing::ScopedTestFolder folder("ovh-pg-module");
    SqliteHistory local(folder.File("history.sqlite"));
    const std::string ids[] = {"5e1f0000-0000-4000-8000-00000000b001", "5e1f0000-0000-4000-8000-00000000b002"};
    for (const auto& id : ids) local.SaveAndQueue(history::testing::SampleRecord(id));

    const std::string absent = folder.File("liboverta_history_server.so");
    const SyncResult refused = SyncOutboxThroughModuleAt(absent, local, cluster_->Url(), 0);
    EXPECT_EQ(refused.sent, 0u);
    EXPECT_EQ(refused.left, 2u);
    EXPECT_EQ(refused.error.rfind("line server module " + absent + ": cannot be loaded: ", 0), 0u) << refused.error;
    EXPECT_EQ(local.QueuedRecords().size(), 2u);

    const SyncResult sent = SyncOutboxThroughModuleAt(HISTORY_SERVER_MODULE, local, cluster_->Url(), 0);
    EXPECT_TRUE(sent.error.empty()) << sent.error;
    EXPECT_EQ(sent.sent, 2u);
    EXPECT_EQ(sent.left, 0u);
    EXPECT_TRUE(local.QueuedRecords().empty());
    PostgresHistory server(cluster_->Url());
    for (const auto& id : ids) EXPECT_TRUE(server.Find(id).has_value()) << id;

    // A server that cannot be reached, through the module: the error comes
    // back as a result, nothing is thrown across, the record stays queued.
    local.SaveAndQueue(history::testing::SampleRecord("5e1f0000-0000-4000-8000-00000000b003"));
    const SyncResult down =
        SyncOutboxThroughModuleAt(HISTORY_SERVER_MODULE, local, "postgresql://127.0.0.1:1/none?connect_timeout=2", 0);
    EXPECT_FALSE(down.error.empty());
    EXPECT_EQ(down.sent, 0u);
    EXPECT_EQ(down.left, 1u);
    EXPECT_EQ(local.QueuedRecords().size(), 1u);
}

TEST_F(PostgresHistoryTest, TheServersStatsAreTheseFigures) {
    const std::int64_t start = 1'790'000'000'000;  // 2026-09-21 14:13:20 UTC
    const std::int64_t hour = 3'600'000;
    struct Run {
        const char* station;
        const char* firmware;
        const char* verdict;
        int retries;
        std::int64_t at;
        std::int64_t durationMs;  // -1: never ended
    };
    const Run runs[] = {
        {"s1", "5.20", kVerdictPass, 0, start, 1000},
        {"s1", "5.20", kVerdictFail, 2, start + hour, 3000},
        {"s1", "5.20", kVerdictPass, 1, start + 2 * hour, 2000},
        {"s2", "5.20", kVerdictPass, 0, start + 3 * hour, 500},
        {"s1", "5.21", kVerdictPass, 0, start + 24 * hour, 900},
        {"s1", "5.20", kVerdictStarted, 0, start + 4 * hour, -1},  // its process (pid 0) is gone
    };
    std::vector<RunRecord> records;
    for (std::size_t i = 0; i < std::size(runs); ++i) {
        RunRecord r = history::testing::SampleRecord("5e1f0000-0000-4000-8000-00000000b00" + std::to_string(i),
                                                     runs[i].at);
        r.station = runs[i].station;
        r.image.version = runs[i].firmware;
        r.verdict = runs[i].verdict;
        r.retries = runs[i].retries;
        r.endedAt = runs[i].durationMs >= 0 ? runs[i].at + runs[i].durationMs : 0;
        r.pid = 0;
        records.push_back(r);
    }
    PostgresHistory server(cluster_->Url());
    server.SaveMany(records);
    // Durations of s1 / 5.20 that ended: 1000, 3000, 2000; nearest rank 50 %
    // of three is the 2nd (2000), 95 % the 3rd (3000).
    EXPECT_EQ(ComputeStats(server, {}, "s1"),
              (std::vector<StatsRow>{{"2026-09-21", "s1", "5.20", 4, 2, 3, 2000, 3000},
                                     {"2026-09-21", "s2", "5.20", 1, 1, 0, 500, 500},
                                     {"2026-09-22", "s1", "5.21", 1, 1, 0, 900, 900}}));
    RunFilter interrupted;
    interrupted.verdict = kVerdictInterrupted;
    EXPECT_EQ(ComputeStats(server, interrupted, "s1"),
              (std::vector<StatsRow>{{"2026-09-21", "s1", "5.20", 1, 0, 0, -1, -1}}));
    RunFilter started;
    started.verdict = kVerdictStarted;
    EXPECT_TRUE(ComputeStats(server, started, "s1").empty()) << "the started run's process is gone";
    EXPECT_THROW(server.Save(history::testing::SampleRecord("")), HistoryError) << "a record needs its run id";
}

TEST_F(PostgresHistoryTest, ConnectionErrorsNeverCarryThePassword) {
    MakeReaderRole();
    const auto folder = MakeTestFolder("ovh-pg-secret");
    const std::string socket = "host=" + cluster_->Folder() + "&port=5432";
    struct Case {
        const char* name;
        std::string url;
        const char* says;
    };
    const Case cases[] = {
        {"a malformed escape", "postgresql://ovreader:Sekr3t%zz-pw@/postgres?" + socket,
         "server URL postgresql://ovreader:***@/postgres?"},
        {"a wrong password", "postgresql://ovreader:Wr0ng-Sekr3t@/postgres?" + socket, "password authentication failed"},
        {"an unknown host", "postgresql://ovreader:Sekr3t-pw@no-such-host.invalid:5432/postgres", "server not reachable"},
        {"a password in ?password=", "postgresql:///postgres?" + socket + "&user=ovreader&password=Wr0ng-Sekr3t",
         "password authentication failed"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string message;
        try {
            PostgresHistory server(c.url);
            ADD_FAILURE() << "connected";
        } catch (const HistoryError& e) {
            message = e.what();
        }
        EXPECT_NE(message.find(c.says), std::string::npos) << message;
        EXPECT_EQ(message.find("Sekr3t"), std::string::npos) << message;
        // The report tool passes the same text on, after its warning.
        std::string out, err;
        EXPECT_EQ(HistoryTool(folder, {"list", "--history", c.url}, {}, out, err), 1);
        EXPECT_EQ(err.find("Sekr3t"), std::string::npos) << err;
        EXPECT_NE(err.find("ovhistory: warning: the password in --history is visible to every user of this machine"),
                  std::string::npos)
            << err;
    }
    std::filesystem::remove_all(folder);
}

TEST_F(PostgresHistoryTest, APasswordCanStayOffTheCommandLine) {
    MakeReaderRole();
    { PostgresHistory(cluster_->Url()).Save(history::testing::SampleRecord("5e1f0000-0000-4000-8000-00000000c001")); }
    const auto folder = MakeTestFolder("ovh-pg-pgpass");
    const std::string passFile = (folder / "pgpass").string();
    std::ofstream(passFile) << "*:*:*:ovreader:" << kReaderPassword << "\n";
    ::chmod(passFile.c_str(), 0600);  // the client ignores a file others may read
    struct Case {
        const char* name;
        std::vector<std::string> args;
        std::map<std::string, std::string> settings;
        bool warned;
    };
    const Case cases[] = {
        {"a password file", {"list", "--csv", "--history", ReaderUrl("")}, {{"PGPASSFILE", passFile}}, false},
        {"PGPASSWORD", {"--history", ReaderUrl(""), "list", "--csv"}, {{"PGPASSWORD", kReaderPassword}}, false},
        {"OVERTA_HISTORY", {"list", "--csv"}, {{"OVERTA_HISTORY", ReaderUrl(kReaderPassword)}}, false},
        {"the command line", {"list", "--csv", "--history", ReaderUrl(kReaderPassword)}, {}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string out, err;
        // The role may only read: the report opens the server read-only.
        EXPECT_EQ(HistoryTool(folder, c.args, c.settings, out, err), 0) << err;
        EXPECT_NE(out.find("5e1f0000-0000-4000-8000-00000000c001"), std::string::npos) << out;
        EXPECT_EQ(err.find("ovhistory: warning: the password"), c.warned ? 0u : std::string::npos) << err;
        EXPECT_EQ(err.find(kReaderPassword), std::string::npos) << err;
    }
    std::filesystem::remove_all(folder);
}

TEST_F(PostgresHistoryTest, AReaderNeedsNoWriteAccessAndOnlyChecksTheSchema) {
    MakeReaderRole();
    { PostgresHistory(cluster_->Url()).Save(history::testing::SampleRecord("5e1f0000-0000-4000-8000-00000000d001")); }
    struct Case {
        const char* name;
        std::string url;
    };
    const Case cases[] = {
        {"a role that may only read", ReaderUrl(kReaderPassword)},
        {"a read-only server (as a standby is)", cluster_->Url() + "&options=-c%20default_transaction_read_only%3Don"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            PostgresHistory reader(c.url, 0, StoreAccess::Read);
            ASSERT_EQ(reader.List({}).size(), 1u);
            EXPECT_TRUE(reader.Find("5e1f0000-0000-4000-8000-00000000d001"));
            EXPECT_EQ(ComputeStats(reader, {}, "station-1").size(), 1u);
        } catch (const HistoryError& e) {
            ADD_FAILURE() << e.what();
        }
    }
    // A schema this program does not read: one line, and nothing changed.
    struct Version {
        int stored;
        const char* says;
    };
    const Version versions[] = {
        {1, "the server's history: written by an older version (schema 1, this program reads 2)"},
        {99, "the server's history: written by a newer version (schema 99, this program reads 2)"},
    };
    for (const auto& v : versions) {
        ASSERT_EQ(Sql("UPDATE overta_history_schema SET version = " + std::to_string(v.stored)), "");
        try {
            PostgresHistory reader(cluster_->Url(), 0, StoreAccess::Read);
            ADD_FAILURE() << "schema " << v.stored << " was read";
        } catch (const HistoryError& e) {
            EXPECT_EQ(std::string(e.what()).rfind(v.says, 0), 0u) << e.what();
        }
    }
    ASSERT_EQ(Sql("UPDATE overta_history_schema SET version = 2"), "");
    try {
        PostgresHistory(cluster_->Url(), 0, StoreAccess::Read);
        PostgresHistory(ReaderUrl(kReaderPassword), 0, StoreAccess::Read);
    } catch (const HistoryError& e) {
        ADD_FAILURE() << e.what();
    }
}

TEST_F(PostgresHistoryTest, AServerOfTheFirstVersionGetsRunIdsThatCompareByteByByte) {
    ASSERT_EQ(Sql("ALTER TABLE overta_runs ALTER COLUMN run_id TYPE TEXT COLLATE \"default\"; "
                  "UPDATE overta_history_schema SET version = 1"),
              "");
    { PostgresHistory writer(cluster_->Url()); }
    PGconn* conn = PQconnectdb(cluster_->Url().c_str());
    PGresult* r = PQexec(conn,
                         "SELECT collation_name FROM information_schema.columns "
                         "WHERE table_name = 'overta_runs' AND column_name = 'run_id'");
    ASSERT_EQ(PQntuples(r), 1);
    EXPECT_STREQ(PQgetvalue(r, 0, 0), "C");
    PQclear(r);
    PQfinish(conn);
    PostgresHistory reader(cluster_->Url(), 0, StoreAccess::Read);
    EXPECT_EQ(reader.SchemaVersion(), 2);
}

TEST_F(PostgresHistoryTest, TheToolsStatementLimitHoldsWhateverTheUrlSets) {
    // Another session holds what the tool waits for; the URL's options set a
    // lock time limit of 5 s. The tool's own statement limit of 300 ms holds.
    struct Case {
        const char* name;
        const char* hold;
    };
    const Case cases[] = {
        {"the table (the save waits)", "LOCK TABLE overta_runs IN ACCESS EXCLUSIVE MODE"},
        {"the migration's lock (opening waits)", "SELECT pg_advisory_xact_lock(836250016)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PGconn* holder = PQconnectdb(cluster_->Url().c_str());
        ASSERT_EQ(PQstatus(holder), CONNECTION_OK);
        PQclear(PQexec(holder, "BEGIN"));
        PGresult* held = PQexec(holder, c.hold);
        const auto status = PQresultStatus(held);
        ASSERT_TRUE(status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK) << PQerrorMessage(holder);
        PQclear(held);
        std::string message;
        bool refused = false;
        try {
            PostgresHistory server(cluster_->Url() + "&options=-c%20lock_timeout%3D5000", 300);
            server.Save(history::testing::SampleRecord("5e1f0000-0000-4000-8000-00000000e001"));
        } catch (const RecordRefused& e) {
            refused = true;
            message = e.what();
        } catch (const HistoryError& e) {
            message = e.what();
        }
        PQclear(PQexec(holder, "ROLLBACK"));
        PQfinish(holder);
        EXPECT_NE(message.find("statement timeout"), std::string::npos) << message;
        EXPECT_FALSE(refused) << "a server that does not answer in time is not the record's fault";
    }
}

TEST_F(PostgresHistoryTest, ARecordTheServerRefusesIsSetAsideAndTheOthersGoOn) {
    // The line's server has a rule of its own the stations do not know.
    ASSERT_EQ(Sql("ALTER TABLE overta_runs ADD CONSTRAINT line_rule CHECK (unit <> 'REFUSE-ME')"), "");
    struct DropRule {
        ~DropRule() { Sql("ALTER TABLE overta_runs DROP CONSTRAINT IF EXISTS line_rule"); }
    } dropRule;
    const auto folder = MakeTestFolder("ovh-pg-refused");
    const std::string file = (folder / "xdg" / "overta" / "history.sqlite").string();
    const char* units[] = {"UNIT-1", "\xE9" "CRAN-2", "REFUSE-ME", "UNIT-4"};  // the second in a single-byte code page
    {
        SqliteHistory local(file);
        for (int i = 0; i < 4; ++i) {
            RunRecord r = history::testing::SampleRecord("5e1f0000-0000-4000-8000-00000000f00" + std::to_string(i),
                                                         1'790'000'000'000 + i);
            r.unit = units[i];
            local.SaveAndQueue(r);
        }
        const SyncResult result = SyncOutbox(local, cluster_->Url(), 0);
        EXPECT_EQ(result.sent, 3u);
        EXPECT_EQ(result.left, 0u);
        EXPECT_EQ(result.error, "");
        ASSERT_EQ(result.refused.size(), 1u);
        EXPECT_EQ(result.refused[0].runId, "5e1f0000-0000-4000-8000-00000000f002");
        EXPECT_EQ(result.refused[0].why,
                  "server refused the record: new row for relation \"overta_runs\" violates check constraint "
                  "\"line_rule\"");
        EXPECT_EQ(local.QueuedCount(), 0u);
        ASSERT_EQ(local.SetAsideRecords().size(), 1u);
        const SyncResult again = SyncOutbox(local, cluster_->Url(), 0);
        EXPECT_EQ(again.sent + again.refused.size(), 0u) << "a refused record is not sent again by itself";
    }
    std::vector<std::string> onServer;
    for (const auto& r : PostgresHistory(cluster_->Url()).List({})) onServer.push_back(r.unit);
    EXPECT_EQ(onServer, (std::vector<std::string>{"UNIT-1", "\xEF\xBF\xBD" "CRAN-2", "UNIT-4"}));
    RunFilter typed;
    typed.unit = units[1];
    EXPECT_EQ(PostgresHistory(cluster_->Url()).List(typed).size(), 1u) << "the unit as the station's line typed it";

    std::string out, err;
    EXPECT_EQ(HistoryTool(folder, {"sync", "--to", cluster_->Url()}, {}, out, err), 1) << err;
    const std::string reason =
        "  5e1f0000-0000-4000-8000-00000000f002  server refused the record: new row for relation \"overta_runs\" "
        "violates check constraint \"line_rule\"\n";
    EXPECT_EQ(out, "sent 0 record(s), 0 left in the outbox\n1 record(s) refused by the server, kept aside:\n" + reason);
    EXPECT_EQ(HistoryTool(folder, {"list", "--csv"}, {}, out, err), 0) << err;
    EXPECT_EQ(err, "ovhistory: 1 record(s) refused by the server, kept aside in the station's outbox:\n" + reason);
    EXPECT_NE(out.find("REFUSE-ME"), std::string::npos) << "the station's file keeps it all the same";
    std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace overta::testing
