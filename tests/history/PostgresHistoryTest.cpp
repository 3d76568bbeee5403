// The line-wide history on a real PostgreSQL server that the test starts
// itself (a throwaway cluster, see PostgresCluster): two stations updating
// at the same time, the server going down in the middle of a run and coming
// back, and the server answering the same queries as a station's file.
#include "RecordFixtures.h"
#include "StationProcess.h"

#include "history/OutboxSync.h"
#include "history/PostgresHistory.h"
#include "history/RunStats.h"
#include "history/SqliteHistory.h"
#include "tests/support/PostgresCluster.h"

#include <libpq-fe.h>
#include <nlohmann/json.hpp>

#include <chrono>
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
    char pattern[] = "/tmp/ovh-pg-file-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    const std::string file = std::string(pattern) + "/history.sqlite";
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
        EXPECT_EQ(ComputeStats(server, filter), ComputeStats(local, filter));
        filter.station = "s2";
        filter.verdict = kVerdictPass;
        filter.from = records[50].startedAt;
        EXPECT_EQ(ComputeStats(server, filter), ComputeStats(local, filter));
        const auto serverList = server.List(filter);
        const auto localList = local.List(filter);
        ASSERT_EQ(serverList.size(), localList.size());
        for (std::size_t i = 0; i < serverList.size(); ++i) EXPECT_EQ(serverList[i].runId, localList[i].runId);
        EXPECT_EQ(server.List({}).size(), records.size());
        const auto found = server.Find("5e1f0000-0000-4000-8000-000000000042");
        ASSERT_TRUE(found);
        EXPECT_EQ(*found, *local.Find("5e1f0000-0000-4000-8000-000000000042"));
        std::size_t exported = 0;
        server.ForEachRecord({}, [&](const RunRecord&) { ++exported; });
        EXPECT_EQ(exported, records.size());
    }
    std::filesystem::remove_all(pattern);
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
    char pattern[] = "/tmp/ovh-pg-outbox-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    {
        SqliteHistory local(std::string(pattern) + "/history.sqlite");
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
    std::filesystem::remove_all(pattern);
}

}  // namespace
}  // namespace overta::testing
