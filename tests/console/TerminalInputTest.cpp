// Standard input read by one reader for every question the terminal asks.
#include <gtest/gtest.h>

#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <sstream>

#include "console/ConsoleDisclaimer.h"
#include "console/ConsoleFileDialog.h"
#include "console/ConsoleMessageBoxes.h"
#include "console/ConsolePausePrompt.h"
#include "console/TerminalInput.h"
#include "platform/CaptureDebugOutput.h"
#include "platform/VirtualTimeMessageLoop.h"
#include "tests/console/TypedInput.h"
#include "updater/workflow/DisclaimerText.h"

namespace overta::console {
namespace {

using platform::BoxAnswer;
using platform::BoxButtons;
using platform::BoxIcon;

// An operator who knows the questions types every answer before the first
// is asked; each question must get its own answer, whichever part of the
// front end asks it. In character mode (line mode off, as on a serial
// console) one read returns everything typed so far.
TEST(TerminalInputTest, AnswersTypedAheadGoToTheQuestionsInTurn) {
    for (const bool lineMode : {true, false}) {
        SCOPED_TRACE(lineMode ? "line mode" : "character mode");
        int controller = -1;
        int terminal = -1;
        ASSERT_EQ(openpty(&controller, &terminal, nullptr, nullptr, nullptr), 0);
        termios mode{};
        ASSERT_EQ(tcgetattr(terminal, &mode), 0);
        mode.c_lflag &= static_cast<tcflag_t>(~ECHO);
        if (!lineMode) mode.c_lflag &= static_cast<tcflag_t>(~ICANON);
        ASSERT_EQ(tcsetattr(terminal, TCSANOW, &mode), 0);
        const std::string typed = "a\ny\n/images/P6810.681p\nk";
        ASSERT_EQ(write(controller, typed.data(), typed.size()), static_cast<ssize_t>(typed.size()));

        TerminalInput input(terminal);
        std::FILE* shown = std::tmpfile();
        std::ostringstream boxText;
        platform::CaptureDebugOutput debug;
        platform::VirtualTimeMessageLoop loop;

        ConsoleDisclaimer disclaimer(input, shown, workflow::kDisclaimerText, "", debug);
        disclaimer.withButtons = true;
        disclaimer.StartDisclaimer();
        EXPECT_TRUE(disclaimer.accepted);

        ConsoleMessageBoxes boxes(loop, boxText, input, "no");
        EXPECT_EQ(boxes.Show(nullptr, "Erase?", "Information!", BoxButtons::YesNo, BoxIcon::Warning), BoxAnswer::Yes);

        ConsoleFileDialog files(input, shown);
        EXPECT_EQ(files.OpenFile({}), std::optional<std::string>("/images/P6810.681p"));

        ConsolePausePrompt pause(input, boxText);
        pause.Pause();  // takes the "k"; with nothing left it would wait for a key
        EXPECT_EQ(boxText.str(), "[Information!] Erase?\n(y/n) Press any key to continue . . .\n");

        std::fclose(shown);
        close(controller);
        close(terminal);
    }
}

TEST(TerminalInputTest, LinesEndAtNewlinesAndTheEndOfInput) {
    const struct {
        const char* typed;
        std::vector<std::string> lines;
    } cases[] = {
        {"", {}},
        {"\n", {""}},
        {"one\ntwo\n", {"one", "two"}},
        {"one\nunfinished", {"one", "unfinished"}},
    };
    for (const bool terminal : {true, false}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(terminal ? "terminal: " : "pipe: ") + c.typed);
            TypedInput typed(c.typed, terminal);
            TerminalInput input(typed.Fd());
            EXPECT_EQ(input.IsTerminal(), terminal);
            std::vector<std::string> lines;
            while (const auto line = input.ReadLine()) lines.push_back(*line);
            EXPECT_EQ(lines, c.lines);
            EXPECT_EQ(input.ReadLine(), std::nullopt) << "the end stays the end";
        }
    }
}

// A box keeps its message loop going while it waits for the answer.
TEST(TerminalInputTest, TheWaitRunsItsCallbackUntilTheLineArrives) {
    int fds[2] = {-1, -1};
    ASSERT_EQ(pipe(fds), 0);
    TerminalInput input(fds[0]);
    int calls = 0;
    const auto line = input.ReadLine([&] {
        if (++calls == 3) {
            ASSERT_EQ(write(fds[1], "late\nnext", 9), 9);
        }
    });
    EXPECT_EQ(line, std::optional<std::string>("late"));
    EXPECT_EQ(calls, 3);
    close(fds[1]);
    EXPECT_EQ(input.ReadLine(), std::optional<std::string>("next"));
    close(fds[0]);
}

}  // namespace
}  // namespace overta::console
