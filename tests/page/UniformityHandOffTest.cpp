// The update tool's hand-off to the uniformity tool: how the child is
// started, how its outcome is judged, and the update going on after it.
#include "UpdateRunFixture.h"
#include "platform/Paths.h"
#include "platform/ProcessEnvironment.h"
#include "tests/support/LoopRun.h"

#include <cerrno>
#include <filesystem>
#include <functional>
#include <utility>

namespace overta::page::testing {
namespace {

// Builds the result of a child that ran to its end with the given code. The other fields keep
// their constructed values.
platform::ProcessResult Exited(int code) {
    platform::ProcessResult result;
    result.outcome = platform::ProcessResult::Outcome::Exited;
    result.exitCode = code;
    return result;
}

// Builds the result of a child that never ran, carrying the outcome and an errno value. exitCode
// is left as constructed, which the case traces print.
platform::ProcessResult NotStarted(platform::ProcessResult::Outcome outcome, int error) {
    platform::ProcessResult result;
    result.outcome = outcome;
    result.error = error;
    return result;
}

// Stands in for the uniformity tool: keeps every start, runs `during` while
// the "child" runs and answers with the scripted outcome.
class FakeUniformityTool final : public platform::ProcessRunner {
public:
    // The start is recorded before `during` runs, so the hook sees it already counted. Every call
    // returns the same scripted result.
    platform::ProcessResult RunAndWait(const std::string& path, std::string_view parameters) override {
        starts.emplace_back(path, std::string(parameters));
        if (during) during();
        return result;
    }
    platform::ProcessResult result = Exited(0);
    std::function<void()> during;
    std::vector<std::pair<std::string, std::string>> starts;
};

class UniformityHandOffTest : public UpdateRunFixture {
protected:
    // Builds a page with the fixture's shared services, the given runner, the program folder with
    // a trailing slash and no switches. InitPageValues fills the settings before a test overrides
    // them.
    std::unique_ptr<CUpdatePage> PageWith(platform::ProcessRunner& runner) {
        auto page = std::make_unique<CUpdatePage>(PageServices{loop_, boxes_, debug_, bridge_, fileDialog_, runner,
                                                               pausePrompt_, folder_.string() + "/", {}});
        page->InitPageValues();
        return page;
    }
    // The tool is expected in the program folder under the platform's program file name.
    std::string ToolPath() const { return folder_.string() + "/" + platform::ProgramFileName("oVerta8350Suite"); }
};

constexpr const char* kNotFoundBox = "oVerta8350Suite.exe not found !";
constexpr const char* kTableFailBox = "Kv8350 Create Uniformity Table Fail !!";

TEST_F(UniformityHandOffTest, ParametersAndTheChildsOutcome) {
    using Outcome = platform::ProcessResult::Outcome;
    struct Case {
        int threshold;
        int log;
        platform::ProcessResult child;
        const char* parameters;
        bool succeeds;
        bool notFoundBox;
    };
    // The threshold follows -v as a decimal number, and -disableLog appears only when the log
    // setting is 0; 1 and 2 both leave it out.
    const Case cases[] = {
        {15, 0, Exited(0), "-cCreateUniformityTable -v15 -disableLog", true, false},
        {15, 1, Exited(0), "-cCreateUniformityTable -v15", true, false},
        {15, 2, Exited(0), "-cCreateUniformityTable -v15", true, false},
        {200, 0, Exited(0), "-cCreateUniformityTable -v200 -disableLog", true, false},
        {0, 0, Exited(0), "-cCreateUniformityTable -v0 -disableLog", true, false},
        // Every code but 0 is a failure, the tool's own -1..-4 included.
        {15, 0, Exited(-1), "-cCreateUniformityTable -v15 -disableLog", false, false},
        {15, 0, Exited(-2), "-cCreateUniformityTable -v15 -disableLog", false, false},
        {15, 0, Exited(-3), "-cCreateUniformityTable -v15 -disableLog", false, false},
        {15, 0, Exited(-4), "-cCreateUniformityTable -v15 -disableLog", false, false},
        {15, 0, Exited(1), "-cCreateUniformityTable -v15 -disableLog", false, false},
        {15, 0, NotStarted(Outcome::FileNotFound, ENOENT), "-cCreateUniformityTable -v15 -disableLog", false, true},
        {15, 0, NotStarted(Outcome::StartFailed, EACCES), "-cCreateUniformityTable -v15 -disableLog", false, false},
    };
    // Each case gets its own boxes and tool, so boxes and starts from one case cannot leak into
    // the next.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.parameters) + " exit " + std::to_string(c.child.exitCode) + " outcome " +
                     std::to_string(static_cast<int>(c.child.outcome)));
        platform::ScriptedMessageBoxes boxes(loop_);
        FakeUniformityTool tool;
        tool.result = c.child;
        auto page = std::make_unique<CUpdatePage>(PageServices{loop_, boxes, debug_, bridge_, fileDialog_, tool,
                                                               pausePrompt_, folder_.string() + "/", {}});
        page->InitPageValues();
        page->Settings().Kv8350UniformityThreshold = static_cast<std::uint8_t>(c.threshold);
        page->Settings().Kv8350UniformityLog = static_cast<std::uint8_t>(c.log);

        // Only Exited(0) succeeds. The tool is started exactly once whatever the outcome.
        EXPECT_EQ(page->StartUniformityTool(), c.succeeds);
        ASSERT_EQ(tool.starts.size(), 1u);
        EXPECT_EQ(tool.starts[0].first, ToolPath());
        EXPECT_EQ(tool.starts[0].second, c.parameters);
        // Only FileNotFound shows a box, with no owner window; StartFailed with EACCES fails
        // without one.
        if (c.notFoundBox) {
            ASSERT_EQ(boxes.Shown().size(), 1u);
            EXPECT_EQ(boxes.Shown()[0].text, kNotFoundBox);
            EXPECT_EQ(boxes.Shown()[0].caption, "ERROR");
            EXPECT_EQ(boxes.Shown()[0].buttons, platform::BoxButtons::Ok);
            EXPECT_EQ(boxes.Shown()[0].owner, nullptr);
        } else {
            // The streamed text is evaluated only when the expectation fails, that is when a box
            // exists, so index 0 is then valid.
            EXPECT_TRUE(boxes.Shown().empty()) << boxes.Shown()[0].text;
        }
    }
}

// The real start: a stand-in program at the tool's place in the program
// folder (RecordWordsChild.cpp) records what it got and ends with 254.
TEST_F(UniformityHandOffTest, RealChildFromTheProgramFolderGetsItsWordsWithoutAShell) {
    std::filesystem::copy_file(RECORD_WORDS_CHILD, ToolPath());
    ASSERT_TRUE(platform::SetEnvironmentValue("OVERTA_CHILD_WORDS", (folder_ / "child-args.txt").string()));
    // Removes the variable at scope exit, even when an ASSERT returns early, so later tests start
    // without it.
    struct Unset {
        ~Unset() { platform::UnsetEnvironmentValue("OVERTA_CHILD_WORDS"); }
    } unset;
    auto page = PageWith(processRunner_);
    page->Settings().Kv8350UniformityThreshold = 15;
    page->Settings().Kv8350UniformityLog = 0;
    EXPECT_FALSE(page->StartUniformityTool());
    // Each word on its own line, with the program path first, shows the parameter string reached
    // the child as separate arguments rather than as one string for a shell.
    EXPECT_EQ(ReadFile("child-args.txt"), ToolPath() + "\n-cCreateUniformityTable\n-v15\n-disableLog\n");
    EXPECT_TRUE(boxes_.Shown().empty());

    // With the file removed, the same page gets FileNotFound and shows the not-found box exactly
    // once.
    std::filesystem::remove(ToolPath());
    EXPECT_FALSE(page->StartUniformityTool());
    ASSERT_EQ(BoxTexts(), std::vector<std::string>{kNotFoundBox});
}

// A whole update of a 6810: the child runs after the download and the
// calibration, while the update tool keeps its own handle, and the update goes
// on to its final step whatever the child's outcome; a failure only adds the
// warning box.
TEST_F(UniformityHandOffTest, UpdateGoesOnAfterTheChildWhateverItsOutcome) {
    using Outcome = platform::ProcessResult::Outcome;
    // Covers a clean exit, each of the tool's own failure codes and a missing program.
    const platform::ProcessResult outcomes[] = {Exited(0), Exited(-1), Exited(-2), Exited(-3), Exited(-4),
                                                NotStarted(Outcome::FileNotFound, ENOENT)};
    for (const auto& outcome : outcomes) {
        SCOPED_TRACE("exit " + std::to_string(outcome.exitCode) + " outcome " +
                     std::to_string(static_cast<int>(outcome.outcome)));
        FakeUniformityTool tool;
        tool.result = outcome;
        RunOptions options;
        options.runner = &tool;
        auto run = Prepare("6810", ".681p", options);
        bool handleAlive = false;
        bool finalStepBefore = true;
        // The hook runs inside RunAndWait, while the page waits on the child. It records whether
        // the page's handle still reaches a type-10 device and whether the final success line is
        // already logged.
        tool.during = [&] {
            const auto handle = run->page->DeviceHandle();
            handleAlive = handle != nullptr && run->bridge.GetDevType(handle, run->page->DeviceRecord()) == 10;
            finalStepBefore = run->LogHas("[oVertaUpdate] Firmware Update Success!\r\n");
        };

        // 1 is the loop's quit code for a passed run; the update's log is printed when it differs.
        EXPECT_EQ(overta::testing::RunToQuit(run->loop), 1) << run->page->UpdateLog();
        ASSERT_EQ(tool.starts.size(), 1u);
        EXPECT_EQ(tool.starts[0].second, "-cCreateUniformityTable -v15 -disableLog");
        EXPECT_TRUE(handleAlive) << "the update tool's handle stays open while the child runs";
        EXPECT_FALSE(finalStepBefore) << "the child runs within the reset step";
        EXPECT_EQ(run->page->StatusText(), "Firmware Update Success!");
        EXPECT_NE(ReadFile("FW_UpdateResult.txt").find(" Pass\r\n"), std::string::npos);

        // Anything but a run that exited with 0 is a failure. A missing program counts as both not
        // run and failed, so it expects the not-found box followed by the table-fail box, in that
        // order.
        const bool failed = !(outcome.Ran() && outcome.exitCode == 0);
        std::vector<std::string> handOffBoxes;
        for (const auto& box : run->boxes.Shown()) {
            // Only the two hand-off boxes are compared; any other box the run shows is skipped.
            if (box.text != kTableFailBox && box.text != kNotFoundBox) continue;
            handOffBoxes.push_back(box.text);
            EXPECT_EQ(box.caption, box.text == kTableFailBox ? "WARRING" : "ERROR");
            EXPECT_EQ(box.owner, nullptr);
        }
        std::vector<std::string> expected;
        if (!outcome.Ran()) expected.push_back(kNotFoundBox);
        if (failed) expected.push_back(kTableFailBox);
        EXPECT_EQ(handOffBoxes, expected);
    }
}

TEST_F(UniformityHandOffTest, ChildIsNotStartedWithoutTheSettingOrForOtherFamilies) {
    struct Case {
        const char* profile;
        const char* extension;
        int table;  // Kv8350UniformityTable
    };
    // 8620 and 4500 carry the 8350 front end too, but the update runs the
    // tool only for types 10 to 13.
    const Case cases[] = {{"6810", ".681p", 0}, {"8620", ".86p", 1}, {"4500", ".45p", 1}, {"6800", ".68p", 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.profile);
        FakeUniformityTool tool;
        RunOptions options;
        options.runner = &tool;
        auto run = Prepare(c.profile, c.extension, options);
        // Set after Prepare and before the loop runs, so the update reads this value when it
        // decides on the hand-off.
        run->page->Settings().Kv8350UniformityTable = c.table;
        EXPECT_EQ(overta::testing::RunToQuit(run->loop), 1) << run->page->UpdateLog();
        EXPECT_TRUE(tool.starts.empty());
        EXPECT_EQ(run->page->StatusText(), "Firmware Update Success!");
    }
}

}  // namespace
}  // namespace overta::page::testing
