// Console boxes without a terminal: the printed line and OVERTA_ANSWER.
#include <gtest/gtest.h>

#include <pty.h>
#include <unistd.h>

#include <sstream>

#include "console/ConsoleMessageBoxes.h"
#include "platform/VirtualTimeMessageLoop.h"
#include "tests/platform/RecordingWindow.h"

namespace overta::console {
namespace {

using namespace platform;

// The read end of a pipe: never a terminal.
class Pipe {
public:
    // pipe puts the read end in fds_[0] and the write end in fds_[1]; nothing is ever written, so
    // the read end stays open and empty and is never a terminal.
    Pipe() { EXPECT_EQ(pipe(fds_), 0); }
    ~Pipe() {
        close(fds_[0]);
        close(fds_[1]);
    }
    int ReadEnd() const { return fds_[0]; }

private:
    // Both ends stay -1 if pipe fails, and the constructor's EXPECT_EQ has already reported that
    // failure.
    int fds_[2] = {-1, -1};
};

// Each case gets its own loop, pipe and stream, so no output carries over between cases. Without a
// terminal the setting decides: "YES" matches like "yes", but "y", "" and an unset setting all
// give No.
TEST(ConsoleBoxesTest, YesNoWithoutATerminalAnswersFromTheSetting) {
    const struct {
        std::optional<std::string> setting;
        BoxAnswer answer;
        // The word printed after the "(y/n) " prompt, so the output shows which answer the box
        // took without anyone typing.
        const char* printed;
    } cases[] = {
        {"yes", BoxAnswer::Yes, "yes"}, {"YES", BoxAnswer::Yes, "yes"}, {"no", BoxAnswer::No, "no"},
        {std::nullopt, BoxAnswer::No, "no"}, {"y", BoxAnswer::No, "no"}, {"", BoxAnswer::No, "no"},
    };
    for (const auto& c : cases) {
        VirtualTimeMessageLoop loop;
        Pipe input;
        std::ostringstream out;
        TerminalInput in(input.ReadEnd());
        ConsoleMessageBoxes boxes(loop, out, in, c.setting);
        EXPECT_EQ(boxes.Show(nullptr, "Do you want to ERASE Firmware !?", "Information!", BoxButtons::YesNo,
                             BoxIcon::Warning),
                  c.answer)
            << c.setting.value_or("(unset)");
        // The caption goes in brackets before the text, and the prompt and chosen word follow on
        // the next line.
        EXPECT_EQ(out.str(), std::string("[Information!] Do you want to ERASE Firmware !?\n(y/n) ") + c.printed + "\n");
    }
}

// An Ok box reads nothing and returns Ok whatever the setting. Each "\r\n" becomes "\n", and one
// trailing break is dropped before the box adds its own, so the second message ends with a single
// newline, not two.
TEST(ConsoleBoxesTest, AnOkBoxPrintsCaptionAndTextWithPlainLineBreaksAndReturnsAtOnce) {
    VirtualTimeMessageLoop loop;
    Pipe input;
    std::ostringstream out;
    TerminalInput in(input.ReadEnd());
    ConsoleMessageBoxes boxes(loop, out, in, "yes");
    EXPECT_EQ(boxes.Show(nullptr, "Wait Erase PnP timeout!\r\nPlease try again.", "Error!", BoxButtons::Ok,
                         BoxIcon::Warning),
              BoxAnswer::Ok);
    EXPECT_EQ(boxes.Show(nullptr, "Check WT1 Model Fail! (A <-> B)\r\n", "oVertaUpdate", BoxButtons::Ok,
                         BoxIcon::Error),
              BoxAnswer::Ok);
    EXPECT_EQ(out.str(),
              "[Error!] Wait Erase PnP timeout!\nPlease try again.\n"
              "[oVertaUpdate] Check WT1 Model Fail! (A <-> B)\n");
}

TEST(ConsoleBoxesTest, OnATerminalItAsksUntilYesOrNoWhileTheLoopRuns) {
    int controller = -1;
    int terminal = -1;
    // The controller end is where the operator types and the terminal end is what the program
    // reads, so TerminalInput sees a terminal and the "no" setting is not used.
    ASSERT_EQ(openpty(&controller, &terminal, nullptr, nullptr, nullptr), 0);
    VirtualTimeMessageLoop loop;
    std::vector<std::string> events;
    test::RecordingWindow page(loop, "page", events);
    // The operator answers only after the loop has delivered the message
    // that was waiting: proof that the loop runs while the box waits.
    page.onMessage = [&](MessageId) {
        // "maybe" is refused and the prompt is printed again; "Y" is then accepted regardless of
        // case. sizeof typed - 1 leaves out the terminating NUL.
        const char typed[] = "maybe\nY\n";
        ASSERT_EQ(write(controller, typed, sizeof typed - 1), static_cast<ssize_t>(sizeof typed - 1));
    };
    // The message is posted before Show, so it can only be delivered if Show runs the loop while
    // it waits.
    loop.Post(page, 1);
    std::ostringstream out;
    TerminalInput in(terminal);
    ConsoleMessageBoxes boxes(loop, out, in, "no");
    EXPECT_EQ(boxes.Show(&page, "Erase?", "Information!", BoxButtons::YesNo, BoxIcon::Warning), BoxAnswer::Yes);
    EXPECT_EQ(events, std::vector<std::string>{"0 page msg 1 0 0"});
    // One "(y/n) " per line read. On a terminal the chosen word is not echoed, unlike the pipe
    // case.
    EXPECT_EQ(out.str(), "[Information!] Erase?\n(y/n) (y/n) ");

    // The surrounding spaces are trimmed, so " no " answers No.
    const char typed[] = " no \n";
    ASSERT_EQ(write(controller, typed, sizeof typed - 1), static_cast<ssize_t>(sizeof typed - 1));
    EXPECT_EQ(boxes.Show(&page, "Again?", "Information!", BoxButtons::YesNo, BoxIcon::Warning), BoxAnswer::No);

    close(controller);  // the terminal goes away: no answer is No
    EXPECT_EQ(boxes.Show(&page, "Once more?", "Information!", BoxButtons::YesNo, BoxIcon::Warning), BoxAnswer::No);
    close(terminal);
}

TEST(ConsoleBoxesTest, BoxTextKeepsLoneCarriageReturnsAndDropsOneTrailingBreak) {
    // "\r\n" pairs become "\n" and then one trailing break is removed. For example, "a\r\n\r\n"
    // becomes "a\n\n" and then "a\n", which shows that only one break is dropped.
    EXPECT_EQ(platform::BoxText("a\r\nb\r\n"), "a\nb");
    EXPECT_EQ(platform::BoxText("a\rb"), "a\rb");
    EXPECT_EQ(platform::BoxText("a\r\n\r\n"), "a\n");
    EXPECT_EQ(platform::BoxText(""), "");
}

}  // namespace
}  // namespace overta::console
