// The history of real update runs, read back with ovhistory: a passed run, a
// failed one, a run killed after its erase, and ovhistory's own errors.
#include "StationProcess.h"

#include <nlohmann/json.hpp>

#include <csignal>
#include <sstream>

namespace overta::testing {
namespace {

std::vector<std::vector<std::string>> CsvRows(const std::string& text) {
    // Our rows hold no quoted commas here; a plain split is enough.
    std::vector<std::vector<std::string>> rows;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        std::vector<std::string> fields;
        std::istringstream cells(line);
        for (std::string cell; std::getline(cells, cell, ',');) fields.push_back(cell);
        rows.push_back(fields);
    }
    return rows;
}

TEST(HistoryProcess, APassedRunIsInTheHistoryAndInItsResultJson) {
    StationProcess station("station-a");
    auto tool = station.StartUpdate("UNIT-1");
    ASSERT_EQ(tool->Wait(), 1) << tool->Out() << tool->Err();
    EXPECT_EQ(tool->Err().find("run history:"), std::string::npos) << "no history notice when all is well";

    const auto result = nlohmann::json::parse(station.Read("FW_UpdateResult.json"));
    EXPECT_EQ(result["verdict"], "pass");
    EXPECT_EQ(result["passed"], true);
    EXPECT_EQ(result["exitCode"], 1);
    EXPECT_EQ(result["unit"], "UNIT-1");
    EXPECT_EQ(result["station"], "station-a");
    EXPECT_EQ(result["controllerAfter"]["version"], "5.20");
    EXPECT_EQ(result["image"]["fileName"], "img.681p");
    std::vector<std::string> steps;
    for (const auto& s : result["steps"]) steps.push_back(s["name"]);
    EXPECT_EQ(steps, (std::vector<std::string>{"load", "erase", "wait-after-erase", "download", "wait-after-download",
                                               "reset", "calibration", "uniformity-table", "final-comparison"}));
    // The text result files are there as ever.
    EXPECT_EQ(station.Read("TS_Log.txt"), "FW Version: 5.20\r\nResult: Pass");

    std::string out;
    ASSERT_EQ(station.History({"list", "--csv"}, out), 0);
    const auto rows = CsvRows(out);
    ASSERT_EQ(rows.size(), 2u) << out;
    EXPECT_EQ(rows[1][1], result["runId"]);
    EXPECT_EQ(rows[1][3], "UNIT-1");
    EXPECT_EQ(rows[1][5], "pass");
    ASSERT_EQ(station.History({"show", rows[1][1].substr(0, 8)}, out), 0);
    EXPECT_NE(out.find("verdict            pass\n"), std::string::npos) << out;
    EXPECT_NE(out.find("oVertaAutoUpdate Result: PASS!"), std::string::npos) << out;
    ASSERT_EQ(station.History({"show", rows[1][1], "--json"}, out), 0);
    EXPECT_EQ(nlohmann::json::parse(out), result);
}

TEST(HistoryProcess, AFailedRunNeverSaysPass) {
    StationProcess station("station-a");
    // Every record write fails: the download fails, retries, fails again.
    std::string out;
    ASSERT_EQ(ChildProcess::Run(OVSIM_PATH, {"fault", "line1", "fail-always", "--op", "DevIAPWriteBlock"},
                                station.Settings(), station.Folder(), "fault"),
              0)
        << station.Read("fault.err");
    auto tool = station.StartUpdate("UNIT-2");
    ASSERT_EQ(tool->Wait(), 0) << tool->Out() << tool->Err();
    const auto result = nlohmann::json::parse(station.Read("FW_UpdateResult.json"));
    EXPECT_EQ(result["verdict"], "fail");
    EXPECT_EQ(result["passed"], false);
    EXPECT_EQ(result["exitCode"], 0);
    EXPECT_EQ(result["retries"], 1);
    ASSERT_EQ(station.History({"list", "--csv", "--verdict", "fail"}, out), 0);
    EXPECT_EQ(CsvRows(out).size(), 2u) << out;
    ASSERT_EQ(station.History({"list", "--csv", "--verdict", "pass"}, out), 0);
    EXPECT_EQ(CsvRows(out).size(), 1u) << out;
}

TEST(HistoryProcess, ARunKilledAfterItsEraseShowsAsInterrupted) {
    StationProcess station("station-a");
    // The controller is not seen again after the erase's reset (it vanishes
    // when the tool opens it the second time, the first being at the start):
    // the tool sits in its wait after the erase, up to its 60 s time-out, when
    // it is killed, instead of racing the few seconds the rest of the update
    // takes on a quiet machine.
    ASSERT_EQ(ChildProcess::Run(OVSIM_PATH, {"fault", "line1", "vanish-at", "--op", "OpenHIDDevice", "--count", "2"},
                                station.Settings(), station.Folder(), "fault"),
              0)
        << station.Read("fault.err");
    auto tool = station.StartUpdate("UNIT-3");
    ASSERT_TRUE(tool->WaitForOutput("Erase Finish!")) << tool->Out() << tool->Err();
    tool->Signal(SIGKILL);
    EXPECT_EQ(tool->Wait(), 128 + SIGKILL);

    std::string out;
    ASSERT_EQ(station.History({"list", "--csv"}, out), 0);
    auto rows = CsvRows(out);
    ASSERT_EQ(rows.size(), 2u) << out;
    EXPECT_EQ(rows[1][3], "UNIT-3");
    EXPECT_EQ(rows[1][5], "interrupted");
    // Every reading command counts the killed run the same way: interrupted,
    // and no longer started. Each prints a header line and then one line per
    // run (list, export) or per day, station and firmware (stats).
    struct Count {
        std::vector<std::string> args;
        std::size_t lines;
    };
    const Count counts[] = {
        {{"list", "--csv", "--verdict", "interrupted"}, 2},  {{"list", "--csv", "--verdict", "started"}, 1},
        {{"export", "--csv", "--verdict", "interrupted"}, 2}, {{"export", "--csv", "--verdict", "started"}, 1},
        {{"stats", "--csv", "--verdict", "interrupted"}, 2},  {{"stats", "--csv", "--verdict", "started"}, 1},
    };
    for (const auto& c : counts) {
        ASSERT_EQ(station.History(c.args, out), 0);
        EXPECT_EQ(CsvRows(out).size(), c.lines) << c.args[0] << " --verdict " << c.args[3] << "\n" << out;
    }
    ASSERT_EQ(station.History({"stats", "--csv", "--verdict", "interrupted"}, out), 0);
    EXPECT_EQ(CsvRows(out).at(1).at(3), "1") << "one run";
    ASSERT_EQ(station.History({"show", rows[1][1], "--json"}, out), 0);
    const auto record = nlohmann::json::parse(out);
    EXPECT_EQ(record["verdict"], "interrupted");
    EXPECT_TRUE(record["endedAt"].is_null());
    EXPECT_EQ(record["steps"].back()["name"], "erase") << "the record kept before the erase";
}

TEST(HistoryProcess, OvhistoryRefusesWhatItCannotDo) {
    StationProcess station("station-a");
    struct Case {
        std::vector<std::string> args;
        int code;
        const char* says;
    };
    const Case cases[] = {
        {{"list"}, 1, "cannot open"},  // no history yet: nothing is created by reading
        {{"export"}, 2, "exactly one of --csv and --json"},
        {{"export", "--csv", "--json"}, 2, "exactly one of --csv and --json"},
        {{"list", "--from", "yesterday"}, 2, "--from and --to"},
        {{"frobnicate"}, 2, "A subcommand is required"},
        {{"sync"}, 2, "sync needs a server"},
        {{"--history", "mysql://x", "list"}, 1, "--history takes"},
        // The tool's own options after the command, as they are typed.
        {{"list", "--history", "mysql://x"}, 1, "--history takes"},
        {{"stats", "--csv", "--local"}, 1, "cannot open"},
        {{"show", "0b6c", "--history", "sqlite:/nowhere/h.sqlite"}, 1, "cannot open /nowhere/h.sqlite"},
    };
    for (const auto& c : cases) {
        std::string out, err;
        EXPECT_EQ(station.History(c.args, out, &err), c.code) << c.args[0] << err;
        EXPECT_NE(err.find(c.says), std::string::npos) << err;
    }
    EXPECT_FALSE(std::filesystem::exists(station.Folder() / "xdg"));
    auto tool = station.StartUpdate("UNIT-5");
    ASSERT_EQ(tool->Wait(), 1);
    std::string out, err;
    EXPECT_EQ(station.History({"show", "ffff"}, out, &err), 1);
    EXPECT_NE(err.find("no run ffff"), std::string::npos) << err;
}

}  // namespace
}  // namespace overta::testing
