// Starting a helper and reading its exit code; splitting the parameter text.
// How each system reads an exit code is tested with it (posix/, win32/).
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "platform/ProcessRunner.h"
#include "tests/platform/ProcessRunnerFixture.h"
#include "tests/support/TestFolder.h"

namespace overta::platform {
namespace {

using test::ProcessRunnerTest;

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Blanks and tabs separate words, and runs of them count once. Double quotes group text, including
// blanks, and are removed even in the middle of a word. An empty pair of quotes yields an empty
// word, and a quote that is never closed runs to the end.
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
    // The input text is streamed with a failure, so the failing case can be seen.
    for (const auto& c : cases) {
        EXPECT_EQ(SplitParameters(c.text), c.words) << c.text;
    }
}

// A path that does not exist is reported as FileNotFound. An existing file that cannot be started
// is reported as StartFailed with a nonzero error. Neither counts as having run.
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
    // Going by the expected file, the helper exits with the first word (5) and writes each
    // following word after the path on its own line. Quoted "*HID ID*" stays one word, and $HOME,
    // ;echo and `x` arrive unchanged, so no shell expands them.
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
