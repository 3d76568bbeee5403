// The line page in a real browser: Debian's chromium, headless, on the page
// that `ovhistory serve` serves over a history the test fills. What the page
// shows is read from the browser's DOM while the page runs, never from the
// server's HTML (which holds no data at all): the stations, the latest runs
// and their filters, a run's record, the charts, outside text with markup
// shown as text with nothing of it run, the page following a run to its end
// by itself, and the page saying when the history cannot be read.
#include "HeadlessBrowser.h"
#include "LinePageFixture.h"

#include "history/ReportFormat.h"

#include <nlohmann/json.hpp>

#include <cstdlib>
#include <fstream>
#include <set>

namespace overta::testing {
namespace {

using json = nlohmann::json;

// Installed before the page's own script: a dialog or a refused script
// would leave its trace here.
constexpr const char* kWatch = R"js(
window.__alerts = [];
window.alert = window.confirm = window.prompt = (m) => { window.__alerts.push(String(m)); };
window.__violations = [];
document.addEventListener("securitypolicyviolation",
  (e) => window.__violations.push(e.violatedDirective + " " + e.blockedURI));
)js";

// What the page shows, read from its DOM.
constexpr const char* kCards = R"js(Array.from(document.querySelectorAll("#stations .station")).map((c) => ({
  station: c.querySelector("h3").textContent,
  headline: c.querySelector(".headline").textContent,
  badge: c.querySelector(".badge").textContent,
  unit: c.querySelector("dd.unit").textContent,
  since: c.querySelector(".since").textContent})))js";
constexpr const char* kRows = R"js(Array.from(document.querySelectorAll("#runs tbody tr[data-run]")).map((r) =>
  Array.from(r.cells).map((c) => c.textContent)))js";
constexpr const char* kRowIds =
    R"js(Array.from(document.querySelectorAll("#runs tbody tr[data-run]")).map((r) => r.dataset.run))js";

// The texts of one chart's SVG, in document order.
std::string ChartTexts(const std::string& chart) {
    return "Array.from(document.querySelectorAll('#" + chart + " svg text')).map((t) => t.textContent)";
}

class LinePageBrowserTest : public LinePageFixture {
protected:
    void SetUp() override {
        LinePageFixture::SetUp();
        FillLine();
    }

    // The page at `query`, in a fresh browser, once it shows its stations.
    HeadlessBrowser& OpenPage(const std::string& query, std::size_t stations = 2) {
        if (!server_) Serve();
        browser_ = std::make_unique<HeadlessBrowser>(folder_);
        EXPECT_EQ(browser_->Error(), "");
        browser_->BeforeEveryDocument(kWatch);
        browser_->Open(server_->Url("/" + query));
        browser_->WaitFor("the stations' cards", "document.querySelectorAll('#stations .station').length === " +
                                                     std::to_string(stations));
        browser_->WaitFor("the latest runs", "document.querySelector('#runs tbody tr')");
        return *browser_;
    }

    // Nothing of the history ran as script: no dialog, nothing the policy
    // had to refuse.
    void ExpectNothingRan() {
        EXPECT_EQ(browser_->Evaluate("window.__alerts"), json::array());
        EXPECT_EQ(browser_->Evaluate("window.__violations"), json::array());
        EXPECT_TRUE(browser_->Events("Page.javascriptDialogOpening").empty());
    }

    void TearDown() override {
        browser_.reset();
        LinePageFixture::TearDown();
    }

    std::unique_ptr<HeadlessBrowser> browser_;
};

TEST_F(LinePageBrowserTest, EveryStationShowsItsLastRunAndTheRunsAndYieldAreThere) {
    auto& page = OpenPage("?day=all");
    const json cards = page.Evaluate(kCards);
    ASSERT_EQ(cards.size(), 2u) << cards.dump(1);
    EXPECT_EQ(cards[0]["station"], "station-a");
    EXPECT_EQ(cards[0]["headline"], "interrupted") << "station-a's newest run was killed: its process is gone";
    EXPECT_EQ(cards[0]["badge"], "interrupted");
    EXPECT_EQ(cards[0]["unit"], "U-1005");
    EXPECT_EQ(cards[1]["station"], "station-b");
    EXPECT_EQ(cards[1]["headline"], "pass");
    EXPECT_EQ(cards[1]["unit"], "U-2003");
    EXPECT_NE(cards[1]["since"].get<std::string>().find("took 45.0 s"), std::string::npos) << cards[1].dump();

    EXPECT_EQ(page.Evaluate(kRowIds), json({LineRunId(5), LineRunId(8), LineRunId(7), LineRunId(3), LineRunId(6),
                                            LineRunId(2), LineRunId(1), LineRunId(4)}));
    const json rows = page.Evaluate(kRows);
    // started, station, unit, barcode, firmware, verdict, duration, retries
    EXPECT_EQ(rows[2][1], "station-b");
    EXPECT_EQ(rows[2][2], "U-2002");
    EXPECT_EQ(rows[2][3], "BC-U-2002");
    EXPECT_EQ(rows[2][4], "5.21");
    EXPECT_EQ(rows[2][5], "fail");
    EXPECT_EQ(rows[2][6], "35.0 s") << "failed in the 7th step, 5 s each";
    EXPECT_EQ(rows[2][7], "2");
    EXPECT_EQ(rows[0][5], "interrupted");
    EXPECT_EQ(rows[0][6], "–") << "a killed run never ended";
    EXPECT_EQ(rows[0][0], StartedText(now_ - 30 * kMinuteMs));

    // The yield: 5.20 passed 2 of 3 runs, 5.21 3 of 5; one failed run each
    // in the download and the calibration.
    page.WaitFor("the pass-rate chart", "document.querySelector('#chart-pass svg')");
    page.WaitFor("the failing-step chart", "document.querySelector('#chart-steps svg')");
    EXPECT_EQ(page.Evaluate(ChartTexts("chart-pass")), json({"5.20", "66.7 % of 3", "5.21", "60.0 % of 5"}));
    EXPECT_EQ(page.Evaluate(ChartTexts("chart-steps")), json({"calibration", "1 run", "download", "1 run"}));
    // Durations: passes take 9 steps of 5 s, so both medians are 45.0 s.
    EXPECT_EQ(page.Evaluate(ChartTexts("chart-duration")),
              json({"5.20", "45.0 s · 45.0 s", "5.21", "45.0 s · 45.0 s"}));
    // One column for each day that has runs.
    std::set<std::string> days;
    for (const std::int64_t back : {30, 40, 90, 120, 150, 170, 180, 24 * 60 + 60}) days.insert(DayOf(now_ - back * kMinuteMs));
    EXPECT_EQ(page.Evaluate("document.querySelectorAll('#chart-days svg rect.fill-pass').length"),
              static_cast<int>(days.size()));
    ExpectNothingRan();
}

TEST_F(LinePageBrowserTest, TheFiltersNarrowTheRunsWithoutLeavingThePage) {
    struct Case {
        std::string query;
        std::vector<int> runs;
    };
    const std::string day4 = DayOf(now_ - kDayMs - 60 * kMinuteMs);
    // The runs of run 4's day: run 4, and the others when "now" is so early
    // in the day that they fall on it too (never: they are all later).
    std::vector<int> onDay4;
    for (const auto& [id, at] : std::vector<std::pair<int, std::int64_t>>{{5, now_ - 30 * kMinuteMs},
                                                                          {8, now_ - 40 * kMinuteMs},
                                                                          {7, now_ - 90 * kMinuteMs},
                                                                          {3, now_ - 120 * kMinuteMs},
                                                                          {6, now_ - 150 * kMinuteMs},
                                                                          {2, now_ - 170 * kMinuteMs},
                                                                          {1, now_ - 180 * kMinuteMs},
                                                                          {4, now_ - kDayMs - 60 * kMinuteMs}})
        if (DayOf(at) == day4) onDay4.push_back(id);
    const std::vector<Case> cases{
        {"?day=all&station=station-b", {8, 7, 6}},
        {"?day=all&verdict=fail", {7, 2}},
        {"?day=all&verdict=interrupted", {5}},
        {"?day=all&unit=U-1004", {4}},
        {"?day=all&firmware=5.20", {6, 2, 1}},
        {"?day=all&station=station-a&firmware=5.21", {5, 3, 4}},
        {"?day=" + day4, onDay4},
    };
    auto& page = OpenPage(cases[0].query);
    for (const auto& c : cases) {
        json expected = json::array();
        for (int id : c.runs) expected.push_back(LineRunId(id));
        page.Open(server_->Url("/" + c.query));
        page.WaitFor("the runs of " + c.query, std::string(kRowIds) + ".join() === '" +
                                                   [&] {
                                                       std::string ids;
                                                       for (std::size_t i = 0; i < expected.size(); ++i)
                                                           ids += (i ? "," : "") + expected[i].get<std::string>();
                                                       return ids;
                                                   }() + "'");
    }

    // Changed in the form, the filter applies at once, on the same page.
    page.Open(server_->Url("/?day=all"));
    page.WaitFor("every run", std::string(kRowIds) + ".length === 8");
    page.Evaluate("window.__samePage = 'yes'");
    page.WaitFor("station-b among the choices", "document.querySelector('#filter-station option[value=\"station-b\"]')");
    page.Evaluate(R"js((() => { const s = document.querySelector("#filter-station"); s.value = "station-b";
                       s.dispatchEvent(new Event("change", { bubbles: true })); })())js");
    page.WaitFor("station-b's runs only", std::string(kRowIds) + ".join() === '" + LineRunId(8) + "," + LineRunId(7) +
                                              "," + LineRunId(6) + "'");
    EXPECT_EQ(page.Evaluate("window.__samePage"), "yes") << "the page was loaded again";
    EXPECT_EQ(page.Evaluate("location.search"), "?station=station-b&day=all") << "the address keeps the filter";
    ExpectNothingRan();
}

TEST_F(LinePageBrowserTest, ARunsLinkOpensItsRecordWithStepsAndLog) {
    auto& page = OpenPage("?day=all");
    page.Evaluate("document.querySelector('#runs tr[data-run=\"" + LineRunId(2) + "\"] a').click()");
    page.WaitFor("run 2's record", "!document.querySelector('#run-detail').hidden && "
                                   "document.querySelector('#detail-body .steps')");
    EXPECT_EQ(page.Evaluate("document.querySelector('#detail-title').textContent"), "Run " + LineRunId(2));
    EXPECT_EQ(page.Evaluate("Array.from(document.querySelectorAll('#detail-body .steps tbody tr')).map((r) => "
                            "[r.cells[0].textContent, r.cells[2].textContent, r.cells[3].textContent])"),
              json({{"load", "5.0 s", "ok"},
                    {"erase", "5.0 s", "ok"},
                    {"wait-after-erase", "5.0 s", "ok"},
                    {"download", "5.0 s", "fail"}}));
    EXPECT_EQ(page.Evaluate("document.querySelector('#detail-body .log').textContent"),
              "[oVertaUpdate] Load Image.\r\n[oVertaUpdate] Erase device success\r\noVertaAutoUpdate Result: FAIL!");
    EXPECT_EQ(page.Evaluate("document.querySelector('#detail-json').getAttribute('href')"), "api/runs/" + LineRunId(2));
    // Escape closes it; the address names the record while it is open.
    page.Evaluate("document.dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape' }))");
    page.WaitFor("the record to close", "document.querySelector('#run-detail').hidden");
    // A run that is not there says so.
    page.Evaluate("location.hash = '#run/0000dead'");
    page.WaitFor("the missing run's answer", "document.querySelector('#detail-body').textContent.includes('no run 0000dead')");
}

TEST_F(LinePageBrowserTest, MarkupFromTheHistoryShowsAsTextAndNothingOfItRuns) {
    auto& page = OpenPage("?day=all");
    const std::string row = "document.querySelector('#runs tr[data-run=\"" + LineRunId(3) + "\"]')";
    EXPECT_EQ(page.Evaluate(row + ".cells[2].textContent"), kMarkupUnit);
    EXPECT_EQ(page.Evaluate(row + ".cells[3].textContent"), kMarkupBarcode);
    EXPECT_EQ(page.Evaluate(row + ".cells[2].children.length"), 0) << "the label became elements";
    page.Evaluate(row + ".querySelector('a').click()");
    page.WaitFor("the record with markup", "document.querySelector('#detail-body .log')");
    EXPECT_EQ(page.Evaluate("document.querySelector('#detail-body .log').textContent"), kMarkupLog);
    EXPECT_EQ(page.Evaluate("document.querySelector('#detail-body .log').children.length"), 0);
    EXPECT_NE(page.Evaluate("document.querySelector('#detail-body .fields').textContent").get<std::string>().find(kMarkupUnit),
              std::string::npos);
    // The page's own image and script are the only ones.
    EXPECT_EQ(page.Evaluate("Array.from(document.images).map((i) => i.getAttribute('src'))"), json({"icon.svg"}));
    EXPECT_EQ(page.Evaluate("Array.from(document.scripts).map((s) => s.getAttribute('src'))"), json({"page.js"}));
    EXPECT_EQ(page.Evaluate("document.querySelectorAll('svg svg, [onerror], [onload]').length"), 0);
    ExpectNothingRan();
}

TEST_F(LinePageBrowserTest, ThePageFollowsARunToItsEndByItself) {
    auto& page = OpenPage("?day=all");
    page.Evaluate("window.__samePage = 'yes'");
    page.WaitFor("station-a's killed run", "document.querySelector('#stations .station .headline').textContent === "
                                           "'interrupted'");

    // The next unit on station-a: the run starts, goes into the download,
    // and passes, while the page stays open.
    const std::int64_t start = NowMs() - 12'000;
    Writer().Save(Running(9, kStepErase, start));
    page.WaitFor("station-a's new run in the erase", "document.querySelector('#stations .station .headline')"
                                                     ".textContent === 'erase'");
    const json running = page.Evaluate(kCards)[0];
    EXPECT_EQ(running["badge"], "running");
    EXPECT_EQ(running["unit"], "U-LIVE");
    EXPECT_NE(running["since"].get<std::string>().find("in this step for"), std::string::npos) << running.dump();

    Writer().Save(Running(9, kStepDownload, start));
    page.WaitFor("station-a's run in the download", "document.querySelector('#stations .station .headline')"
                                                    ".textContent === 'download'");
    EXPECT_EQ(page.Evaluate(std::string(kRows) + "[0][5]"), "running");

    Writer().Save(MakeLineRun(LineRun(9, kThisStation, "U-LIVE", "5.21", start)));
    page.WaitFor("station-a's run to pass", "document.querySelector('#stations .station .headline').textContent === "
                                            "'pass'");
    page.WaitFor("the run's row to say pass", std::string(kRows) + "[0][5] === 'pass'");
    EXPECT_EQ(page.Evaluate(kRowIds)[0], LineRunId(9));
    EXPECT_EQ(page.Evaluate("window.__samePage"), "yes") << "the page was loaded again instead of refreshing itself";
    EXPECT_EQ(page.Evaluate("document.querySelector('#heard').dataset.state"), "ok");
    ExpectNothingRan();
}

TEST_F(LinePageBrowserTest, ThePageSaysWhenTheHistoryCannotBeReadAndWhenItIsBack) {
    auto& page = OpenPage("?day=all");
    const std::string heard = "document.querySelector('#heard')";
    page.WaitFor("the history heard", heard + ".dataset.state === 'ok'");
    EXPECT_NE(page.Evaluate(heard + ".textContent").get<std::string>().find("last heard"), std::string::npos);

    writer_.reset();
    std::filesystem::rename(Path(), Path() + ".away");
    page.WaitFor("the page to say the history cannot be read", heard + ".dataset.state === 'trouble'");
    const std::string told = page.Evaluate(heard + ".textContent");
    EXPECT_NE(told.find("Cannot read the history"), std::string::npos) << told;
    EXPECT_NE(told.find("last heard"), std::string::npos) << "when it last heard: " << told;
    EXPECT_EQ(page.Evaluate("document.querySelectorAll('#stations .station').length"), 2)
        << "what was shown stays while the history is away";

    std::filesystem::rename(Path() + ".away", Path());
    page.WaitFor("the page to hear the history again", heard + ".dataset.state === 'ok'");
}

// The README's picture: a line of three stations over two weeks, one unit in
// its download. Written to OVERTA_SHOT_PATH when set
// (scripts/line-page-screenshot.sh), else into the test's folder.
TEST_F(LinePageBrowserTest, Screenshot) {
    const std::int64_t m = kMinuteMs;
    const char* stations[] = {"line1-station-1", "line1-station-2", "line1-station-3"};
    const char* failSteps[] = {kStepDownload, kStepCalibration, kStepDownload, kStepErase, kStepUniformityTable};
    int id = 100;
    std::vector<RunRecord> runs;
    for (int day = 13; day >= 0; --day) {
        for (int s = 0; s < 3; ++s) {
            const int count = 9 + (day * 7 + s * 5) % 8;
            for (int i = 0; i < count; ++i) {
                const std::int64_t at = now_ - day * kDayMs - (10 * 60 - i * 35) * m - s * 7 * m;
                if (at > now_ - 20 * m) continue;
                const std::string firmware = day >= 8 ? "5.20" : (s == 2 && day <= 3) ? "5.22" : "5.21";
                ++id;
                LineRun run(id, stations[s], "SN-" + std::to_string(4'100'000 + id), firmware, at);
                run.StepMs(4'000 + (id * 37) % 3'000);
                const int roll = (id * 53 + day * 11) % 100;
                const int failBelow = firmware == "5.20" ? 12 : firmware == "5.21" ? 5 : 2;
                if (roll < failBelow) run.Fails(failSteps[(id / 3) % 5]).Retries(1);
                else if (roll == 97) run.Killed(kStepWaitAfterDownload);
                else if (roll % 17 == 0) run.Retries(1);
                runs.push_back(MakeLineRun(run));
            }
        }
    }
    RunRecord live = MakeLineRun(LineRun(++id, "line1-station-1", "SN-4109912", "5.21", now_ - 51'000).Running(kStepDownload));
    live.steps.back().startedAt = now_ - 23'000;
    live.pid = ::getpid();
    live.processStart = ProcessStartTicks(::getpid());
    runs.push_back(live);
    runs.push_back(MakeLineRun(LineRun(++id, "line1-station-3", "SN-4109913", "5.22", now_ - 9 * m).Fails(kStepCalibration)));
    const std::string demo = (folder_ / "demo.sqlite").string();
    SqliteHistory(demo).SaveMany(runs);

    server_ = std::make_unique<PageServerProcess>(folder_, "sqlite:" + demo, "line1-station-1");
    ASSERT_TRUE(server_->Serving());
    // Over every day: "today" alone holds none of the demo's ended runs in
    // the first hours of a UTC day, and the charts would have nothing to draw.
    auto& page = OpenPage("?day=all", 3);
    page.WaitFor("the charts", "document.querySelectorAll('.chart svg').length === 4");
    const std::string png = page.Screenshot(1300);
    ASSERT_GT(png.size(), 24u);
    EXPECT_EQ(png.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
    const auto be32 = [&](std::size_t at) {
        return (static_cast<unsigned char>(png[at]) << 24) | (static_cast<unsigned char>(png[at + 1]) << 16) |
               (static_cast<unsigned char>(png[at + 2]) << 8) | static_cast<unsigned char>(png[at + 3]);
    };
    EXPECT_EQ(be32(16), 1400u) << "the picture is as wide as the browser's window";
    EXPECT_EQ(be32(20), 1300u) << "and cut at the height asked for";
    const char* shotPath = std::getenv("OVERTA_SHOT_PATH");
    std::ofstream(shotPath != nullptr ? std::filesystem::path(shotPath) : folder_ / "line-page.png", std::ios::binary)
        << png;
    ExpectNothingRan();
}

}  // namespace
}  // namespace overta::testing
