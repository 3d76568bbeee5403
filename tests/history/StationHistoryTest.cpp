// Where the update tool's records go: the station file, the outbox, the
// JSON result file, and failures that become a debug line and one notice.
#include "RecordFixtures.h"

#include "history/RunOwner.h"
#include "history/StationHistory.h"
#include "platform/CaptureDebugOutput.h"
#include "tests/support/TestFolder.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace overta::history::testing {
namespace {

class StationHistoryTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = overta::testing::MakeTestFolder("overta-station");
        std::filesystem::create_directories(folder_ / "home");
    }
    void TearDown() override { std::filesystem::remove_all(folder_); }

    // The store sits in a state folder the fixture never creates; an empty server means no server
    // at all.
    HistoryLocation Location(const std::string& server = {}) const {
        return {(folder_ / "state" / "history.sqlite").string(), server, ""};
    }
    std::unique_ptr<StationHistory> Make(const HistoryLocation& location) {
        // StationHistory writes its result file into home (passed with a trailing slash), its
        // debug lines into debug_, and each notice into notices_.
        return std::make_unique<StationHistory>(location, (folder_ / "home").string() + "/", debug_,
                                                [this](const std::string& n) { notices_.push_back(n); });
    }
    std::string Read(const std::string& name) const {
        std::ifstream in(folder_ / "home" / name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    std::filesystem::path folder_;
    platform::CaptureDebugOutput debug_;
    std::vector<std::string> notices_;
};

TEST_F(StationHistoryTest, ARunIsKeptAndItsResultJsonReplacedAtItsEnd) {
    auto history = Make(Location());
    RunRecord r = SampleRecord("0b6c1d2e-0000-4000-8000-000000000001");
    r.verdict = kVerdictStarted;
    // RunStarted stores the record but writes no result file.
    history->RunStarted(r);
    EXPECT_FALSE(std::filesystem::exists(folder_ / "home" / "FW_UpdateResult.json")) << "written at the end only";
    r.verdict = kVerdictFail;
    r.exitCode = 0;
    history->RunEnded(r);
    auto json = nlohmann::json::parse(Read("FW_UpdateResult.json"));
    EXPECT_EQ(json["verdict"], "fail");
    EXPECT_EQ(json["passed"], false);
    r.verdict = kVerdictPass;
    // A second RunEnded for the same run rewrites the result file, and "passed" follows the new
    // verdict.
    history->RunEnded(r);
    json = nlohmann::json::parse(Read("FW_UpdateResult.json"));
    EXPECT_EQ(json["passed"], true);
    for (const auto& entry : std::filesystem::directory_iterator(folder_ / "home"))
        EXPECT_EQ(entry.path().filename(), "FW_UpdateResult.json") << "no temporary file left";
    SqliteHistory store(Location().sqlitePath);
    ASSERT_EQ(store.List({}).size(), 1u);
    EXPECT_EQ(store.List({})[0].verdict, kVerdictPass);
    EXPECT_EQ(store.QueuedCount(), 0u) << "no server, no outbox";
    EXPECT_TRUE(notices_.empty());
}

TEST_F(StationHistoryTest, AStartedRunOfAGoneProcessIsMarkedByTheNextRun) {
    RunRecord killed = SampleRecord("0b6c1d2e-0000-4000-8000-000000000001");
    killed.verdict = kVerdictStarted;
    killed.pid = ::getpid();
    killed.processStart = 1;  // not this process
    {
        SqliteHistory store(Location().sqlitePath);
        store.Save(killed);
    }
    // The server location names a socket folder that does not exist, so no send can succeed.
    auto history = Make(Location("postgresql:///none?host=/nonexistent"));
    RunRecord next = SampleRecord("0b6c1d2e-0000-4000-8000-000000000002");
    next.verdict = kVerdictStarted;
    next.pid = ::getpid();
    next.processStart = ProcessStartTicks(::getpid());
    // Starting the next run is what judges the earlier started run and marks it.
    history->RunStarted(next);
    SqliteHistory store(Location().sqlitePath);
    EXPECT_EQ(store.Find(killed.runId)->verdict, kVerdictInterrupted);
    EXPECT_EQ(store.Find(next.runId)->verdict, kVerdictStarted);
    // Exactly one record is queued after the marking.
    ASSERT_EQ(store.QueuedCount(), 1u) << "the interrupted run goes to the server too";
}

TEST_F(StationHistoryTest, AServerThatIsDownLeavesTheRecordQueuedWithOneNotice) {
    auto history = Make(Location("postgresql:///postgres?host=" + (folder_ / "no-server").string()));
    for (int i = 1; i <= 2; ++i) {
        RunRecord r = SampleRecord("0b6c1d2e-0000-4000-8000-00000000000" + std::to_string(i));
        history->RunEnded(r);
        // Each round fails to send; the asserts below expect one debug line per failure but a
        // single notice overall.
        history->SendQueued();
    }
    SqliteHistory store(Location().sqlitePath);
    EXPECT_EQ(store.QueuedCount(), 2u);
    ASSERT_EQ(notices_.size(), 1u);
    EXPECT_NE(notices_[0].find("kept in the station's outbox"), std::string::npos) << notices_[0];
    std::size_t lines = 0;
    // rfind with position 0 tests whether the line starts with the prefix.
    for (const auto& line : debug_.Lines()) lines += line.rfind("[oVertaUpdate] History: ", 0) == 0;
    EXPECT_EQ(lines, 2u) << "a debug line per failure";
}

TEST_F(StationHistoryTest, AnUnusableStationFileNeverStopsTheResultJson) {
    std::filesystem::create_directories(folder_ / "blocked");
    // A regular file named state takes the place of the folder the store needs, so the store
    // cannot be opened.
    std::ofstream(folder_ / "blocked" / "state");  // a file where the folder should be
    auto history = Make({(folder_ / "blocked" / "state" / "history.sqlite").string(), "", ""});
    RunRecord r = SampleRecord("0b6c1d2e-0000-4000-8000-000000000001");
    history->RunStarted(r);
    history->RunEnded(r);
    // The result file is still written, with this run's id.
    EXPECT_EQ(nlohmann::json::parse(Read("FW_UpdateResult.json"))["runId"], r.runId);
    EXPECT_EQ(notices_.size(), 1u);
    // A second StationHistory, this time with no store path at all.
    auto none = Make({"", "", ""});
    none->RunEnded(r);
    EXPECT_EQ(notices_.size(), 2u) << "one notice per process: each StationHistory is one";
    EXPECT_NE(notices_[1].find("neither XDG_STATE_HOME nor HOME"), std::string::npos);
}

}  // namespace
}  // namespace overta::history::testing
