#include "updater/app/PadFlasherApp.h"

#include "tests/support/PageServiceDoubles.h"
#include "tests/support/TestFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <utility>

namespace overta {
namespace {

// The single-instance name every copy of the update tool takes, spelled out
// so that a copy holding any other name fails these tests.
constexpr const char* kUpdateLockName = "OVERTA_UPDATE";

class RecordingDisclaimer : public workflow::Disclaimer {
public:
    explicit RecordingDisclaimer(bool answer) : answer_(answer) {}
    void StartDisclaimer() override {
        ++started;
        accepted = answer_;
    }
    void StopDisclaimer() override { ++stopped; }
    int started = 0;
    int stopped = 0;

private:
    bool answer_;
};

class PadFlasherAppTest : public ::testing::Test, protected overta::testing::PageServiceDoubles {
protected:
    void SetUp() override {
        folder_ = overta::testing::MakeTestFolder("overta-app");
        std::filesystem::remove_all(folder_);
        std::filesystem::create_directories(folder_);
    }
    void TearDown() override { std::filesystem::remove_all(folder_); }

    void WriteSettings(const std::string& text) { std::ofstream(folder_ / "oVertaUpdate.ini") << text; }

    // Runs the application; the page ends at once with `quitCode`.
    bool Run(RecordingDisclaimer& disclaimer, int quitCode = 1) {
        AppServices services{
            Services(folder_, {"-fu1"}),
            disclaimer,
            [&](page::CUpdatePage&) {
                ++pagesCreated_;
                loop_.Quit(quitCode);
            },
            {},
        };
        CPadFlasherApp app(std::move(services));
        const bool result = app.InitInstance();
        exitCode_ = app.ExitCode();
        return result;
    }

    std::vector<std::string> DebugLines() const { return debug_.Lines(); }
    bool HasLine(const std::string& line) const {
        const auto lines = debug_.Lines();
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }

    std::filesystem::path folder_;
    int pagesCreated_ = 0;
    int exitCode_ = -1;
};

TEST_F(PadFlasherAppTest, RunsThePageAndEndsWithItsQuitCode) {
    RecordingDisclaimer disclaimer(true);
    EXPECT_FALSE(Run(disclaimer, 1));
    EXPECT_EQ(pagesCreated_, 1);
    EXPECT_EQ(exitCode_, 1);
    EXPECT_EQ(disclaimer.started, 0);
    EXPECT_TRUE(HasLine("[oVertaUpdate] Exit.\n"));
}

TEST_F(PadFlasherAppTest, ASecondCopyShowsItsBoxAndEnds) {
    platform::NamedMutex first(kUpdateLockName);
    ASSERT_TRUE(first.Held());
    RecordingDisclaimer disclaimer(true);
    EXPECT_FALSE(Run(disclaimer));
    EXPECT_EQ(pagesCreated_, 0);
    EXPECT_EQ(exitCode_, 0);
    ASSERT_EQ(boxes_.Shown().size(), 1u);
    const auto& box = boxes_.Shown()[0];
    EXPECT_EQ(box.text, "OVERTA_UPDATE is already running");
    EXPECT_EQ(box.caption, "Warning!");
    EXPECT_EQ(box.buttons, platform::BoxButtons::Ok);
    EXPECT_EQ(box.icon, platform::BoxIcon::None);
    EXPECT_EQ(box.owner, nullptr);
}

// An earlier unit's verdict never outlives the start of the next program:
// a run that ends before it writes its own (here a declined disclaimer, exit
// 0) leaves no Pass behind, in none of the three result files a line station
// reads. A second copy, which does not run, touches nothing.
TEST_F(PadFlasherAppTest, StartUpRemovesTheResultFilesOfAnEarlierRun) {
    const std::pair<const char*, const char*> earlierPass[] = {
        {"FW_UpdateResult.txt", "Model: X, FW Version: 1, CRC: 2 Pass\r\n"},
        {"TS_Log.txt", "FW Version: 1\r\nResult: Pass"},
        {"FW_UpdateResult.json", "{\"verdict\": \"pass\", \"passed\": true}\n"},
    };
    for (const auto& [name, text] : earlierPass) std::ofstream(folder_ / name) << text;
    {
        platform::NamedMutex first(kUpdateLockName);
        ASSERT_TRUE(first.Held());
        RecordingDisclaimer disclaimer(true);
        EXPECT_FALSE(Run(disclaimer));
        for (const auto& [name, text] : earlierPass) EXPECT_TRUE(std::filesystem::exists(folder_ / name)) << name;
    }

    WriteSettings("[FW_UPDATE_PARAM]\nShowDeclaration=1\n");
    RecordingDisclaimer disclaimer(false);
    EXPECT_FALSE(Run(disclaimer));
    EXPECT_EQ(exitCode_, 0);
    EXPECT_EQ(pagesCreated_, 0);
    for (const auto& [name, text] : earlierPass) EXPECT_FALSE(std::filesystem::exists(folder_ / name)) << name;
}

// A copy killed while it replaced a result or settings file leaves a
// temporary file beside the old one; the next copy that holds the name
// removes it, a refused second copy touches nothing.
TEST_F(PadFlasherAppTest, TheHolderRemovesTemporaryFilesAKilledCopyLeft) {
    const auto leftover = folder_ / ".tmp-Ab12Cd";
    const auto settings = folder_ / "oVertaUpdate.ini";
    std::ofstream(leftover) << "half a setti";
    std::ofstream(settings) << "[FW_UPDATE_PARAM]\r\n";
    {
        platform::NamedMutex first(kUpdateLockName);
        ASSERT_TRUE(first.Held());
        RecordingDisclaimer disclaimer(true);
        Run(disclaimer);
        EXPECT_TRUE(std::filesystem::exists(leftover)) << "the refused copy removed another's file";
    }
    RecordingDisclaimer disclaimer(true);
    Run(disclaimer);
    EXPECT_FALSE(std::filesystem::exists(leftover));
    EXPECT_TRUE(std::filesystem::exists(settings));
}

TEST_F(PadFlasherAppTest, TheDeclarationFlagDecidesTheDisclaimer) {
    struct Case {
        const char* showDeclaration;  // nullptr: no settings file
        bool answer;
        int started;
        const char* line;  // nullptr: neither line
        int pages;
    };
    const Case cases[] = {
        {nullptr, true, 0, nullptr, 1},
        {"0.5", true, 0, nullptr, 1},
        {"word", true, 0, nullptr, 1},
        {"1.9", true, 1, "Accept: 1\r\n", 1},
        {"1", false, 1, "Deny: 0\r\n", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.showDeclaration ? c.showDeclaration : "no file");
        std::filesystem::remove(folder_ / "oVertaUpdate.ini");
        if (c.showDeclaration) WriteSettings(std::string("[FW_UPDATE_PARAM]\nShowDeclaration=") + c.showDeclaration + "\n");
        debug_.Clear();
        pagesCreated_ = 0;
        RecordingDisclaimer disclaimer(c.answer);
        EXPECT_FALSE(Run(disclaimer));
        EXPECT_EQ(disclaimer.started, c.started);
        EXPECT_EQ(disclaimer.stopped, c.started);
        EXPECT_EQ(pagesCreated_, c.pages);
        EXPECT_EQ(HasLine("Accept: 1\r\n") || HasLine("Deny: 0\r\n"), c.line != nullptr);
        if (c.line) {
            EXPECT_TRUE(HasLine(c.line));
        }
    }
}

}  // namespace
}  // namespace overta
