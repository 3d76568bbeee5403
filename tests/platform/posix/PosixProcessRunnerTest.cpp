// The exit status a helper leaves on POSIX systems, read back.
#include <gtest/gtest.h>

#include "platform/ProcessRunner.h"
#include "tests/platform/ProcessRunnerFixture.h"

namespace overta::platform {
namespace {

using test::ProcessRunnerTest;

TEST_F(ProcessRunnerTest, ExitCodesComeBackAsSignedBytes) {
    // Only the low eight bits of an exit status survive on POSIX, and the runner reads them as a
    // signed byte: 252 comes back as -4 (252 - 256), while 127 stays 127.
    const struct {
        const char* parameters;
        int exitCode;
    } cases[] = {{"0", 0}, {"3", 3}, {"-1", -1}, {"-4", -4}, {"252", -4}, {"127", 127}};
    for (const auto& c : cases) {
        const ProcessResult result = runner.RunAndWait(OVERTA_EXIT_WITH, c.parameters);
        // The exit code means something only when the outcome is Exited, so that is asserted
        // first.
        ASSERT_EQ(result.outcome, ProcessResult::Outcome::Exited) << c.parameters;
        EXPECT_TRUE(result.Ran());
        EXPECT_EQ(result.exitCode, c.exitCode) << c.parameters;
    }
}

}  // namespace
}  // namespace overta::platform
