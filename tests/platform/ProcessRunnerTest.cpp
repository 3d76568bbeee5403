// Starting a helper and reading its exit code; splitting the parameter text.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <fstream>
#include <sstream>

#include "platform/ProcessRunner.h"
#include "tests/support/TestFolder.h"

#ifndef OVERTA_EXIT_WITH
#error "OVERTA_EXIT_WITH must name the helper program"
#endif

namespace overta::platform {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

TEST(SplitParametersTest, WordsAtRunsOfBlanksWithDoubleQuotesKeepingBlanksAndRemoved) {
    const struct {
        const char* text;
        std::vector<std::string> words;
    } cases[] = {
        {"-cCreateUniformityTable -v15 -disableLog", {"-cCreateUniformityTable", "-v15", "-disableLog"}},
        {"remove \"*VID_1234*\" ", {"remove", "*VID_1234*"}},
        {"remove \"**\" ", {"remove", "**"}},
        {"rescan ", {"rescan"}},
        {"", {}},
        {"   \t ", {}},
        {"  a \t  b  ", {"a", "b"}},
        {"\"two words\" x", {"two words", "x"}},
        {"pre\"mid dle\"post", {"premid dlepost"}},
        {"\"\" x", {"", "x"}},
        {"\"never closed  here", {"never closed  here"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SplitParameters(c.text), c.words) << c.text;
    }
}

class ProcessRunnerTest : public ::testing::Test {
protected:
    SpawnProcessRunner runner;
};

TEST_F(ProcessRunnerTest, ExitCodesComeBackAsSignedBytes) {
    const struct {
        const char* parameters;
        int exitCode;
    } cases[] = {{"0", 0}, {"3", 3}, {"-1", -1}, {"-4", -4}, {"252", -4}, {"127", 127}};
    for (const auto& c : cases) {
        const ProcessResult result = runner.RunAndWait(OVERTA_EXIT_WITH, c.parameters);
        ASSERT_EQ(result.outcome, ProcessResult::Outcome::Exited) << c.parameters;
        EXPECT_TRUE(result.Ran());
        EXPECT_EQ(result.exitCode, c.exitCode) << c.parameters;
    }
}

TEST_F(ProcessRunnerTest, AMissingProgramIsReportedApartFromOtherStartFailures) {
    const ProcessResult missing = runner.RunAndWait("/nonexistent/folder/devcon", "rescan ");
    EXPECT_EQ(missing.outcome, ProcessResult::Outcome::FileNotFound);
    EXPECT_FALSE(missing.Ran());

    // A file that exists but cannot be run.
    const overta::testing::ScopedTestFolder folder("overta-process-runner");
    const std::string path = folder.File("not-executable");
    std::ofstream(path) << "text\n";
    const ProcessResult refused = runner.RunAndWait(path, "");
    EXPECT_EQ(refused.outcome, ProcessResult::Outcome::StartFailed);
    EXPECT_NE(refused.error, 0);
    EXPECT_FALSE(refused.Ran());
}

TEST_F(ProcessRunnerTest, TheChildGetsTheSplitWordsWithoutAShell) {
    const overta::testing::ScopedTestFolder folder("overta-process-runner");
    const std::string path = folder.File("args");
    const std::string parameters = "5 " + path + " remove   \"*HID ID*\" $HOME ;echo `x` ";
    const ProcessResult result = runner.RunAndWait(OVERTA_EXIT_WITH, parameters);
    std::ifstream in(path);
    std::stringstream written;
    written << in.rdbuf();
    EXPECT_EQ(result.exitCode, 5);
    EXPECT_EQ(written.str(), "remove\n*HID ID*\n$HOME\n;echo\n`x`\n");
}

}  // namespace
}  // namespace overta::platform
