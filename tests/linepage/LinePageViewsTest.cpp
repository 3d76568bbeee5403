// The line page's pure parts and its views over a station file: the query
// of a view, the listening address, the failing step, the newest runs, the
// station board and the stats grouped by fewer keys, with the verdict rule
// every reader shares.
#include "LineHistoryFixture.h"

#include "history/GroupedStats.h"
#include "history/LinePageQuery.h"
#include "history/LinePageServer.h"
#include "history/LinePageViews.h"
#include "history/ReportJson.h"
#include "history/RunOwner.h"
#include "history/SqliteHistory.h"
#include "tests/support/TestFolder.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <tuple>

namespace overta::history::testing {
namespace {

constexpr std::int64_t k2026_12_13 = 1'797'120'000'000;  // 2026-12-13T00:00:00Z
constexpr std::int64_t k2026_12_14 = 1'797'206'400'000;
constexpr std::int64_t k2026_03_01 = 1'772'323'200'000;

// The helper builds a RunFilter field by field, so each case below fits on one line. A from or to
// of 0 stands for no bound, as in the cases that give no day.
RunFilter Filter(std::string unit, std::string station, std::string verdict, std::string firmware, std::int64_t from,
                 std::int64_t to) {
    RunFilter f;
    f.unit = std::move(unit);
    f.station = std::move(station);
    f.verdict = std::move(verdict);
    f.firmware = std::move(firmware);
    f.from = from;
    f.to = to;
    return f;
}

TEST(PageQueryTest, ReadsTheFiltersOfEachView) {
    struct Case {
        PageView view;
        QueryParameters parameters;
        RunFilter filter;
        int limit;
        StatsGrouping by;
    };
    // Each case that sets no limit expects PageQuery's default.
    constexpr int kDefault = PageQuery::kDefaultLimit;
    // In each case, the query parameters must give exactly this filter, limit and grouping. A day
    // becomes a range from its midnight to the next day's midnight. "to" becomes its own day's
    // midnight. The last case's from is k2026_12_13 plus 8.5 hours, that is 1'797'120'000'000 +
    // 30'600'000 = 1'797'150'600'000. The stats grouping is written {day, station, firmware}.
    const std::vector<Case> cases{
        {PageView::Runs, {}, {}, kDefault, {}},
        {PageView::Runs,
         {{"station", "line-2"}, {"unit", "<b>U1</b>"}, {"verdict", "interrupted"}, {"firmware", "5.21"}},
         Filter("<b>U1</b>", "line-2", "interrupted", "5.21", 0, 0),
         kDefault,
         {}},
        {PageView::Runs, {{"day", "2026-12-13"}, {"limit", "500"}}, Filter("", "", "", "", k2026_12_13, k2026_12_14), 500, {}},
        {PageView::Runs, {{"limit", "1"}}, {}, 1, {}},
        {PageView::Stats,
         {{"from", "2026-03-01"}, {"to", "2026-12-13"}, {"by", "firmware"}},
         Filter("", "", "", "", k2026_03_01, k2026_12_13),
         kDefault,
         {false, false, true}},
        // An empty value filters nothing, as an empty field of the page's form.
        {PageView::FailingSteps, {{"day", ""}, {"verdict", ""}, {"from", ""}, {"station", ""}}, {}, kDefault, {}},
        {PageView::Stats, {{"from", "2026-12-13T08:30"}}, Filter("", "", "", "", 1'797'150'600'000, 0), kDefault, {}},
    };
    for (const auto& c : cases) {
        // The parameters are printed into each failure message, so a failing case can be told
        // apart.
        const std::string named = ::testing::PrintToString(c.parameters);
        PageQuery query;
        // An empty reason means the query was read. Any other text is a refusal, and ASSERT stops
        // this case before its fields are compared.
        ASSERT_EQ(ParsePageQuery(c.parameters, c.view, query), "") << named;
        EXPECT_EQ(query.filter.unit, c.filter.unit) << named;
        EXPECT_EQ(query.filter.station, c.filter.station) << named;
        EXPECT_EQ(query.filter.verdict, c.filter.verdict) << named;
        EXPECT_EQ(query.filter.firmware, c.filter.firmware) << named;
        EXPECT_EQ(query.filter.from, c.filter.from) << named;
        EXPECT_EQ(query.filter.to, c.filter.to) << named;
        EXPECT_EQ(query.limit, c.limit) << named;
        EXPECT_EQ(query.by, c.by) << named;
    }
}

TEST(PageQueryTest, RefusesWhatItCannotReadAndSaysWhy) {
    // The cases show that a day with a time of day is refused even though from accepts one. from
    // equal to to is refused, so from must be strictly earlier. Limits outside 1 to 500 are
    // refused, as are signs, exponents and empty text. Names are case-sensitive ("Station" is
    // unknown). A repeated key is refused even when both values agree.
    const std::vector<std::tuple<PageView, QueryParameters, std::string>> cases{
        {PageView::Runs, {{"verdict", "passed"}}, "verdict takes"},
        {PageView::Runs, {{"day", "2026-02-30"}}, "day takes"},
        {PageView::Runs, {{"day", "2026-12-13T08:00"}}, "day takes"},
        {PageView::Runs, {{"day", "yesterday"}}, "day takes"},
        {PageView::Stats, {{"from", "2026-13-01"}}, "from takes"},
        {PageView::Stats, {{"to", "13.12.2026"}}, "to takes"},
        {PageView::Runs, {{"day", "2026-12-13"}, {"from", "2026-12-01"}}, "day and from/to"},
        {PageView::Runs, {{"from", "2026-12-13"}, {"to", "2026-12-13"}}, "from must be before to"},
        {PageView::Runs, {{"limit", "0"}}, "limit takes"},
        {PageView::Runs, {{"limit", "501"}}, "limit takes"},
        {PageView::Runs, {{"limit", "-5"}}, "limit takes"},
        {PageView::Runs, {{"limit", "1e2"}}, "limit takes"},
        {PageView::Runs, {{"limit", ""}}, "limit takes"},
        {PageView::Stats, {{"limit", "10"}}, "unknown parameter: limit"},
        {PageView::Runs, {{"by", "day"}}, "unknown parameter: by"},
        {PageView::Stats, {{"by", "week"}}, "by takes"},
        {PageView::Runs, {{"Station", "a"}}, "unknown parameter: Station"},
        {PageView::Runs, {{"station", "a"}, {"station", "b"}}, "more than once"},
        {PageView::FailingSteps, {{"unit", "x"}, {"unit", "x"}}, "more than once"},
    };
    for (const auto& [view, parameters, refusal] : cases) {
        const std::string named = ::testing::PrintToString(parameters);
        PageQuery query;
        // The -1 cannot be a real limit, so it shows whether a refused query still wrote to its
        // output.
        query.limit = -1;  // left alone unless the query is read
        const std::string why = ParsePageQuery(parameters, view, query);
        EXPECT_NE(why.find(refusal), std::string::npos) << named << " gave: " << why;
        EXPECT_EQ(query.limit, -1) << named;
    }
}

TEST(PageQueryTest, StatsAreGroupedByTheKeysNamedEachOnce) {
    // Keys are comma-separated, lowercase and named at most once. An empty list, an empty item or
    // a space separator gives nullopt. Order does not matter: "firmware,day" gives the same
    // grouping as "day,firmware".
    const std::vector<std::pair<std::string, std::optional<StatsGrouping>>> cases{
        {"day,station,firmware", StatsGrouping{true, true, true}},
        {"firmware", StatsGrouping{false, false, true}},
        {"firmware,day", StatsGrouping{true, false, true}},
        {"station", StatsGrouping{false, true, false}},
        {"", std::nullopt},
        {"day,day", std::nullopt},
        {"day,", std::nullopt},
        {",day", std::nullopt},
        {"Day", std::nullopt},
        {"day station", std::nullopt},
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(ParseStatsGrouping(text), expected) << text;
}

TEST(ListenAddressTest, TakesHostAndPortAndKnowsTheLoopback) {
    struct Case {
        std::string text;
        bool read;
        std::string host;
        int port;
    };
    // Port 0 is accepted, while a port above 65535, a negative port and leading zeros are refused.
    // IPv6 hosts must be bracketed, and the brackets are stripped from the host. Empty brackets
    // and a missing port are refused.
    const std::vector<Case> cases{
        {"127.0.0.1:8350", true, "127.0.0.1", 8350}, {"[::1]:0", true, "::1", 0},
        {"localhost:80", true, "localhost", 80},    {"0.0.0.0:65535", true, "0.0.0.0", 65535},
        {"127.0.0.1:65536", false, "", 0},          {"127.0.0.1:", false, "", 0},
        {":8350", false, "", 0},                    {"::1:8350", false, "", 0},
        {"127.0.0.1:80a", false, "", 0},            {"127.0.0.1", false, "", 0},
        {"[::1]8350", false, "", 0},                {"[]:80", false, "", 0},
        {"127.0.0.1:-1", false, "", 0},             {"127.0.0.1:000080", false, "", 0},
    };
    for (const auto& c : cases) {
        // "unchanged" and -7 are sentinels. After a refusal the host must keep its sentinel; the
        // port is not checked there.
        std::string host = "unchanged";
        int port = -7;
        EXPECT_EQ(ParseListenAddress(c.text, host, port), c.read) << c.text;
        if (c.read) {
            EXPECT_EQ(host, c.host) << c.text;
            EXPECT_EQ(port, c.port) << c.text;
        } else {
            EXPECT_EQ(host, "unchanged") << c.text;
        }
    }
    for (const char* loopback : {"127.0.0.1", "127.255.1.2", "::1", "localhost"})
        EXPECT_TRUE(IsLoopbackHost(loopback)) << loopback;
    for (const char* other : {"0.0.0.0", "10.0.0.1", "128.0.0.1", "127.0.0", "::", "example.org", ""})
        EXPECT_FALSE(IsLoopbackHost(other)) << other;
}

TEST(FailingStepTest, IsTheLastStepThatFailedElseTheLastOneReached) {
    // The lambda builds a run whose only content is a list of steps with given names and results;
    // the other step fields are fixed.
    const auto steps = [](std::vector<std::pair<const char*, const char*>> list) {
        RunRecord r;
        for (const auto& [name, result] : list) r.steps.push_back({name, 0, 1, result, -1});
        return r;
    };
    // A download that failed, was retried and failed again.
    EXPECT_EQ(FailingStep(steps({{kStepLoad, "ok"},
                                 {kStepErase, "ok"},
                                 {kStepDownload, "fail"},
                                 {kStepWaitForRetry, "ok"},
                                 {kStepErase, "ok"},
                                 {kStepDownload, "fail"},
                                 {kStepReset, "ok"}})),
              kStepDownload);
    EXPECT_EQ(FailingStep(steps({{kStepLoad, "ok"}, {kStepCalibration, "fail"}, {kStepReset, "ok"}})),
              kStepCalibration);
    // No step says "fail" (the final comparison found another firmware).
    EXPECT_EQ(FailingStep(steps({{kStepLoad, "ok"}, {kStepFinalComparison, "ok"}})), kStepFinalComparison);
    // A last step with an empty result is still the last one reached.
    EXPECT_EQ(FailingStep(steps({{kStepLoad, "ok"}, {kStepErase, ""}})), kStepErase);
    // A run with no steps gives an empty name.
    EXPECT_EQ(FailingStep(RunRecord{}), "");
}

// A station file with runs in it, read as the page reads it, from
// "station-a"; "now" is fixed so that days and look-backs are exact.
class LinePageViewsTest : public ::testing::Test {
protected:
    // Now is noon of 2026-12-13, so runs some hours earlier fall on the same day.
    static constexpr std::int64_t kNow = k2026_12_13 + 12 * kHourMs;
    static constexpr const char* kHere = "station-a";

    void SetUp() override { folder_ = overta::testing::MakeTestFolder("overta-linepage"); }
    void TearDown() override { std::filesystem::remove_all(folder_); }

    std::string Path() const { return (folder_ / "history.sqlite").string(); }
    // The writer is opened on first use and kept, so all saves in a test go through one handle.
    SqliteHistory& Writer() {
        if (!writer_) writer_ = std::make_unique<SqliteHistory>(Path());
        return *writer_;
    }
    void Save(const LineRun& run) { Writer().Save(MakeLineRun(run)); }
    // Each reader opens the file read-only, as the page does, separately from the writer.
    std::unique_ptr<SqliteHistory> Reader() { return std::make_unique<SqliteHistory>(Path(), StoreAccess::Read); }

    static std::vector<std::string> Ids(const std::vector<RunRecord>& runs) {
        std::vector<std::string> ids;
        for (const auto& r : runs) ids.push_back(r.runId);
        return ids;
    }
    static std::vector<std::string> Ids(std::initializer_list<int> numbers) {
        std::vector<std::string> ids;
        for (int n : numbers) ids.push_back(LineRunId(n));
        return ids;
    }

    std::filesystem::path folder_;
    std::unique_ptr<SqliteHistory> writer_;
};

TEST_F(LinePageViewsTest, LatestRunsAreTheNewestFirstEachWithItsVerdictAsShown) {
    Save(LineRun(1, "station-a", "U1", "5.20", kNow - 3 * kDayMs));
    Save(LineRun(2, "station-b", "U2", "5.20", kNow - 2 * kDayMs).Fails(kStepDownload));
    Save(LineRun(3, "station-a", "U3", "5.21", kNow - 5 * kHourMs).Killed());
    Save(LineRun(4, "station-b", "U4", "5.21", kNow - 4 * kHourMs).Killed());
    Save(LineRun(5, "station-a", "U5", "5.21", kNow - 1 * kHourMs));
    auto store = Reader();

    const auto all = LatestRuns(*store, {}, 50, kNow, kHere);
    // Order is by start time, newest first, across stations.
    EXPECT_EQ(Ids(all), Ids({5, 4, 3, 2, 1}));
    ASSERT_EQ(all.size(), 5u);
    // This station's run whose process is gone was interrupted; another
    // station's "started" run cannot be judged from here and stays so.
    EXPECT_EQ(all[2].verdict, kVerdictInterrupted);
    EXPECT_EQ(all[1].verdict, kVerdictStarted);
    EXPECT_EQ(all[3].verdict, kVerdictFail);
    // Whole records: what the list of summaries lacks is there too.
    EXPECT_EQ(all[0].barcode, "BC-U5");
    EXPECT_EQ(all[3].steps.back().name, kStepDownload);

    // The limit keeps only the newest runs.
    EXPECT_EQ(Ids(LatestRuns(*store, {}, 2, kNow, kHere)), Ids({5, 4}));
    RunFilter interrupted;
    interrupted.verdict = kVerdictInterrupted;
    // The filter matches the verdict as shown: run 3 is stored as started but is read as
    // interrupted from station-a. Run 4 keeps its started verdict.
    EXPECT_EQ(Ids(LatestRuns(*store, interrupted, 50, kNow, kHere)), Ids({3}));
    RunFilter started;
    started.verdict = kVerdictStarted;
    EXPECT_EQ(Ids(LatestRuns(*store, started, 50, kNow, kHere)), Ids({4}));
    RunFilter stationB;
    stationB.station = "station-b";
    EXPECT_EQ(Ids(LatestRuns(*store, stationB, 50, kNow, kHere)), Ids({4, 2}));
}

TEST_F(LinePageViewsTest, LatestRunsLookFurtherBackOnlyWhenTheRecentDaysHoldTooFew) {
    Save(LineRun(1, "station-a", "OLD", "5.20", kNow - 400 * kDayMs));
    Save(LineRun(2, "station-a", "U2", "5.20", kNow - 40 * kDayMs));
    Save(LineRun(3, "station-a", "U3", "5.20", kNow - 3 * kDayMs));
    Save(LineRun(4, "station-a", "U4", "5.20", kNow - 2 * kHourMs));
    // A station whose clock runs ahead is still among the newest.
    Save(LineRun(5, "station-b", "U5", "5.20", kNow + 10 * kMinuteMs));
    auto store = Reader();
    // With a limit of 2, the two newest are found among recent runs.
    EXPECT_EQ(Ids(LatestRuns(*store, {}, 2, kNow, kHere)), Ids({5, 4}));
    EXPECT_EQ(Ids(LatestRuns(*store, {}, 3, kNow, kHere)), Ids({5, 4, 3}));
    // A limit larger than the recent runs makes the search reach runs 40 and 400 days back.
    EXPECT_EQ(Ids(LatestRuns(*store, {}, 50, kNow, kHere)), Ids({5, 4, 3, 2, 1}));
    RunFilter old;
    old.unit = "OLD";
    // A filter that matches only the 400-day-old run still finds it.
    EXPECT_EQ(Ids(LatestRuns(*store, old, 50, kNow, kHere)), Ids({1}));
    // A time range is read as it stands: the newest of that day, not of all.
    RunFilter day;
    day.from = k2026_12_13 - 3 * kDayMs;
    day.to = day.from + kDayMs;
    // The range is the day starting three days before 2026-12-13. Run 3 started at kNow minus
    // three days, which is noon of that day, so it lies inside. Runs 4 and 5 are newer, but they
    // are outside the range.
    EXPECT_EQ(Ids(LatestRuns(*store, day, 50, kNow, kHere)), Ids({3}));
}

TEST_F(LinePageViewsTest, FailingStepsAreCountedOverTheFailedRunsTheFilterSelects) {
    Save(LineRun(1, "station-a", "U1", "5.20", kNow - 5 * kHourMs).Fails(kStepDownload));
    Save(LineRun(2, "station-a", "U2", "5.20", kNow - 4 * kHourMs).Fails(kStepCalibration));
    Save(LineRun(3, "station-b", "U3", "5.20", kNow - 3 * kHourMs).Fails(kStepDownload));
    Save(LineRun(4, "station-b", "U4", "5.21", kNow - 2 * kHourMs).Fails(kStepDownload));
    Save(LineRun(5, "station-a", "U5", "5.20", kNow - 1 * kHourMs));
    Save(LineRun(6, "station-a", "U6", "5.20", kNow - 1 * kHourMs).Halted());
    auto store = Reader();
    // Download fails in runs 1, 3 and 4, and calibration in run 2. The passing run 5 and the
    // halted run 6 add nothing. Larger counts come first.
    EXPECT_EQ(CountFailingSteps(*store, {}, kHere),
              (std::vector<StepCount>{{kStepDownload, 3}, {kStepCalibration, 1}}));
    RunFilter older;
    older.firmware = "5.20";
    older.station = "station-a";
    // Only runs 1 and 2 match station-a with firmware 5.20, one per step, and with equal counts
    // calibration is listed first.
    EXPECT_EQ(CountFailingSteps(*store, older, kHere),
              (std::vector<StepCount>{{kStepCalibration, 1}, {kStepDownload, 1}}));
    RunFilter fail;
    fail.verdict = kVerdictFail;
    // Asking for failed runs explicitly gives the same two steps as no verdict at all.
    EXPECT_EQ(CountFailingSteps(*store, fail, kHere).size(), 2u);
    RunFilter passed;
    passed.verdict = kVerdictPass;
    // A filter for passing runs leaves no failed runs to count.
    EXPECT_TRUE(CountFailingSteps(*store, passed, kHere).empty());
}

TEST_F(LinePageViewsTest, TheBoardShowsEveryStationsNewestRunAndFollowsIt) {
    Save(LineRun(1, "station-a", "U1", "5.20", kNow - 9 * kDayMs));
    Save(LineRun(2, "station-b", "U2", "5.20", kNow - 30 * kDayMs).Fails(kStepErase));
    Save(LineRun(3, "station-a", "U3", "5.21", kNow - 2 * kHourMs).Killed());
    auto store = Reader();
    StationBoard board;
    // Stations are listed in name order, one record each: the newest run of each station, however
    // old it is.
    auto shown = board.Refresh(*store, kNow, kHere);
    EXPECT_EQ(Ids(shown), Ids({3, 2}));
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].station, "station-a");
    EXPECT_EQ(shown[0].verdict, kVerdictInterrupted);
    EXPECT_EQ(shown[1].verdict, kVerdictFail);

    // The next run on station-a goes on while the page looks: its steps
    // advance, then it ends; station-b's old run is followed by a new one.
    // The board sees all of it between its looks for stations.
    LineRun next = LineRun(4, "station-a", "U4", "5.21", kNow + kMinuteMs).Running(kStepErase);
    RunRecord running = MakeLineRun(next);
    // The run is stamped with this test process's pid and start ticks, so station-a sees its
    // process alive and the verdict stays started.
    running.pid = ::getpid();
    running.processStart = ProcessStartTicks(::getpid());
    Writer().Save(running);
    // The time passed in is only 10 s after kNow, and the new run on a known station still shows.
    shown = board.Refresh(*store, kNow + 10'000, kHere);
    ASSERT_EQ(Ids(shown), Ids({4, 2}));
    EXPECT_EQ(shown[0].verdict, kVerdictStarted) << "this process still runs it";
    EXPECT_EQ(shown[0].steps.back().name, kStepErase);

    // The same run id is saved again with its steps advanced. The board must show the new last
    // step without a look for stations.
    running.steps = MakeLineRun(next.Running(kStepDownload)).steps;
    Writer().Save(running);
    EXPECT_EQ(board.Refresh(*store, kNow + 20'000, kHere)[0].steps.back().name, kStepDownload);

    // The run ends under the same id, so it replaces the running record, and the board shows pass.
    next.verdict = kVerdictPass;  // the same run, ended
    Writer().Save(MakeLineRun(next));
    Save(LineRun(5, "station-b", "U5", "5.21", kNow + kMinuteMs));
    shown = board.Refresh(*store, kNow + 30'000, kHere);
    EXPECT_EQ(Ids(shown), Ids({4, 5}));
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].verdict, kVerdictPass);

    // A station new to the line is on the board once the stations are
    // looked for again.
    Save(LineRun(6, "station-c", "U6", "5.21", kNow + 2 * kMinuteMs));
    // The time passed in moves a full StationBoard::kRescanMs on, so a look for stations is due
    // and station-c joins the board.
    EXPECT_EQ(Ids(board.Refresh(*store, kNow + 30'000 + StationBoard::kRescanMs, kHere)), Ids({4, 5, 6}));
}

TEST_F(LinePageViewsTest, StatsGroupedByFewerKeysAreTheSameRunsCountedTogether) {
    // 5.20: durations 10, 20, 30 s on two days and two stations, one fail;
    // 5.21: one pass of 40 s and one run still going (no duration).
    Save(LineRun(1, "station-a", "U1", "5.20", k2026_12_13 + kHourMs).StepMs(1'000));
    Save(LineRun(2, "station-b", "U2", "5.20", k2026_12_13 + 2 * kHourMs).StepMs(2'000).Fails(kStepDownload));
    Save(LineRun(3, "station-a", "U3", "5.20", k2026_12_14 + kHourMs).StepMs(3'000).Retries(2));
    Save(LineRun(4, "station-b", "U4", "5.21", k2026_12_14 + 2 * kHourMs).StepMs(4'000));
    Save(LineRun(5, "station-b", "U5", "5.21", k2026_12_14 + 3 * kHourMs).StepMs(4'000).Running(kStepErase));
    auto store = Reader();
    // Durations are 9 steps long for a pass, 4 for a fail in the download.
    const auto byFirmware = ComputeGroupedStats(*store, {}, kHere, {false, false, true});
    // For 5.20 the durations sorted are 8'000, 9'000 and 27'000: the median is 9'000 and p95 is
    // 27'000. For 5.21, run 5 counts as a run but adds no duration, so only 36'000 is left.
    EXPECT_EQ(byFirmware, (std::vector<StatsRow>{{"", "", "5.20", 3, 2, 2, 9'000, 27'000},
                                                 {"", "", "5.21", 2, 1, 0, 36'000, 36'000}}));
    const auto byDay = ComputeGroupedStats(*store, {}, kHere, {true, false, false});
    // For 12-13 the durations are 8'000 and 9'000. Of two, the median given is the lower one,
    // 8'000, and p95 is 9'000. For 12-14 the durations are 27'000 and 36'000, with the same rule.
    EXPECT_EQ(byDay, (std::vector<StatsRow>{{"2026-12-13", "", "", 2, 1, 0, 8'000, 9'000},
                                            {"2026-12-14", "", "", 3, 2, 2, 27'000, 36'000}}));
    // An empty StatsGrouping{} gives the same rows as ComputeStats.
    EXPECT_EQ(ComputeGroupedStats(*store, {}, kHere, {}), ComputeStats(*store, {}, kHere));

    // Keys not grouped on are written as JSON null, not left out. passRate is passed over runs:
    // 2/3 and 1/2.
    const auto json = StatsJson(byFirmware, {false, false, true});
    EXPECT_EQ(json.dump(),
              R"([{"day":null,"station":null,"firmware":"5.20","runs":3,"passed":2,"passRate":0.6666666666666666,)"
              R"("retries":2,"medianMs":9000,"p95Ms":27000},{"day":null,"station":null,"firmware":"5.21","runs":2,)"
              R"("passed":1,"passRate":0.5,"retries":0,"medianMs":36000,"p95Ms":36000}])");
}

}  // namespace
}  // namespace overta::history::testing
