// The "pause" prompt: silent without a terminal, one key with one.
#include <gtest/gtest.h>

#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <sstream>

#include "console/ConsolePausePrompt.h"

namespace overta::console {
namespace {

TEST(PausePromptTest, WithoutATerminalItPrintsNothingAndReadsNothing) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    ASSERT_EQ(write(fds[1], "k", 1), 1);
    std::ostringstream out;
    TerminalInput in(fds[0]);
    ConsolePausePrompt(in, out).Pause();
    EXPECT_EQ(out.str(), "");
    char left = 0;
    EXPECT_EQ(read(fds[0], &left, 1), 1);  // the byte is still there
    EXPECT_EQ(left, 'k');
    close(fds[0]);
    close(fds[1]);
}

TEST(PausePromptTest, OnATerminalItWaitsForOneKeyWithoutEnter) {
    int controller = -1;
    int terminal = -1;
    ASSERT_EQ(openpty(&controller, &terminal, nullptr, nullptr, nullptr), 0);
    ASSERT_EQ(write(controller, "xy", 2), 2);  // no newline: a line read would block
    std::ostringstream out;
    TerminalInput in(terminal);
    ConsolePausePrompt(in, out).Pause();
    EXPECT_EQ(out.str(), "Press any key to continue . . .\n");
    // The prompt gave the terminal its line mode back; read what is left in
    // raw mode, as a second key press would be read.
    termios raw{};
    ASSERT_EQ(tcgetattr(terminal, &raw), 0);
    EXPECT_NE(raw.c_lflag & ICANON, 0u);
    cfmakeraw(&raw);
    ASSERT_EQ(tcsetattr(terminal, TCSANOW, &raw), 0);
    char next = 0;
    EXPECT_EQ(read(terminal, &next, 1), 1);  // only one key was taken
    EXPECT_EQ(next, 'y');
    close(controller);
    close(terminal);
}

}  // namespace
}  // namespace overta::console
