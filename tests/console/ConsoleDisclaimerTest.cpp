/*
 * These tests cover ConsoleDisclaimer, the terminal form of the declaration prompt, and how
 * program start-up uses it. Input is typed through TypedInput into a TerminalInput, and output
 * goes to a temporary stdio file. The acceptance record is read back from an INI file under a
 * fresh test folder. ConsoleDisclaimerTest checks answers, the record written, the text layout and
 * the thread-exit debug line. DisclaimerStartupTest runs CPadFlasherApp::InitInstance again and
 * again on one record to see which starts ask, which reach the update page and which end the
 * program.
 */
#include "console/ConsoleDisclaimer.h"

#include "shared/IniReader.h"
#include "tests/support/PageServiceDoubles.h"
#include "updater/app/PadFlasherApp.h"
#include "updater/workflow/DisclaimerLayout.h"
#include "updater/workflow/DisclaimerRecord.h"
#include "updater/workflow/DisclaimerText.h"
#include "tests/console/TypedInput.h"
#include "tests/support/TestFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace overta::console {
namespace {

// A stdio stream over a temporary file, read after.
class Stream {
public:
    // tmpfile opens for update, so Text can rewind and read back what the disclaimer wrote.
    Stream() : file_(std::tmpfile()) {}
    ~Stream() { std::fclose(file_); }
    Stream(const Stream&) = delete;
    Stream& operator=(const Stream&) = delete;

    std::FILE* File() { return file_; }
    // Flushes first so buffered output reaches the file, then reads from the start each time it is
    // called.
    std::string Text() {
        std::fflush(file_);
        std::rewind(file_);
        std::string text;
        for (int c = std::fgetc(file_); c != EOF; c = std::fgetc(file_)) text += static_cast<char>(c);
        return text;
    }

private:
    std::FILE* file_;
};

std::size_t Count(const std::string& text, const std::string& part) {
    std::size_t n = 0;
    // The search resumes one past each match, so overlapping occurrences are counted too.
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

class ConsoleDisclaimerTest : public ::testing::Test, protected overta::testing::PageServiceDoubles {
protected:
    ConsoleDisclaimerTest()
        : folder_(overta::testing::MakeTestFolder("overta-disclaimer")) {
        // Removes anything left from an earlier run, so each test starts with no record.
        std::filesystem::remove_all(folder_);
        std::filesystem::create_directories(folder_ / "config");
    }
    ~ConsoleDisclaimerTest() override { std::filesystem::remove_all(folder_); }

    // The record path is built from the config folder with a trailing slash.
    std::string RecordPath() const { return workflow::AcceptanceRecordPath((folder_ / "config").string() + "/"); }
    std::string Recorded() const {
        CIniReader record(RecordPath());
        return workflow::ReadAcceptanceRecord(record);
    }
    void Prerecord(const std::string& value) const {
        CIniReader record(RecordPath());
        // A zero result means the record was not written, which would invalidate the test.
        ASSERT_NE(workflow::WriteAcceptanceRecord(record, value), 0);
    }

    std::filesystem::path folder_;
};

TEST_F(ConsoleDisclaimerTest, TerminalAnswersAreRecordedAsTheWindowRecordsThem) {
    struct Case {
        const char* name;
        bool interactive;
        std::string input;
        bool accepted;
        const char* recorded;
        std::size_t questions;
    };
    // Answers go by first letter in either case. An empty line or "maybe" asks again. A
    // 70-character line counts as one invalid answer, so its trailing a is not taken and the next
    // line's d decides. Input that ends, or no terminal at all, leaves the declaration unaccepted
    // and nothing recorded.
    const Case cases[] = {
        {"accept", true, "a\n", true, "Accept", 1},
        {"deny", true, "d\n", false, "Deny", 1},
        {"words and capitals", true, "Deny\n", false, "Deny", 1},
        {"asks until answered", true, "\nmaybe\nAccept\n", true, "Accept", 3},
        {"a long line answers once", true, std::string(70, 'x') + "a\nd\n", false, "Deny", 2},
        {"terminal ends unanswered", true, "x\n", false, "", 2},
        {"no terminal", false, "a\n", false, "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Removes the previous case's record so it cannot be read back as this case's answer.
        std::filesystem::remove(RecordPath());
        debug_.Clear();
        TypedInput typed(c.input, c.interactive);
        TerminalInput in(typed.Fd());
        Stream out;
        ConsoleDisclaimer disclaimer(in, out.File(), workflow::kDisclaimerText, RecordPath(), debug_);
        // With buttons the disclaimer asks and waits for an answer; without them the text only
        // stays up (see WithoutButtonsTheTextStaysUpUntilStop).
        disclaimer.withButtons = true;
        disclaimer.StartDisclaimer();
        EXPECT_EQ(disclaimer.accepted, c.accepted);
        EXPECT_EQ(Recorded(), c.recorded);
        const std::string shown = out.Text();
        EXPECT_EQ(Count(shown, "Accept or Deny? [a/d] "), c.questions);
        EXPECT_EQ(Count(shown, "No terminal to accept the declaration on: not accepted.\n"), c.interactive ? 0u : 1u);
        // The window's thread ends with the answer, not at StopDisclaimer.
        EXPECT_EQ(debug_.Lines(), std::vector<std::string>{"[oVertaTester] KORU Thread Exit\r\n"});
        disclaimer.StopDisclaimer();
        // The answer has already ended the thread, so StopDisclaimer adds no second exit line.
        EXPECT_EQ(debug_.Lines().size(), 1u);
    }
}

TEST_F(ConsoleDisclaimerTest, ShowsEveryLineCentredWithoutCarriageReturnsOrTrailingBlanks) {
    TypedInput typed("a\n", true);
    TerminalInput in(typed.Fd());
    Stream out;
    ConsoleDisclaimer disclaimer(in, out.File(), workflow::kDisclaimerText, RecordPath(), debug_);
    disclaimer.withButtons = true;
    disclaimer.StartDisclaimer();
    const std::string shown = out.Text();
    // Carriage returns in the declaration never reach the terminal.
    EXPECT_EQ(shown.find('\r'), std::string::npos);
    std::istringstream lines(shown);
    std::string line;
    for (const std::string_view expected : workflow::DisclaimerLines(workflow::kDisclaimerText)) {
        ASSERT_TRUE(std::getline(lines, line));
        // Centred in the 77 columns of the declaration's widest line.
        const std::size_t indent = expected.empty() ? 0 : (77 - expected.size()) / 2;
        EXPECT_EQ(line, std::string(indent, ' ') + std::string(expected));
    }
    ASSERT_TRUE(std::getline(lines, line));
    // The question follows directly after the last declaration line.
    EXPECT_EQ(line, "Accept or Deny? [a/d] ");
}

TEST_F(ConsoleDisclaimerTest, ARecordedAcceptShowsNothingOtherRecordsAskAgain) {
    struct Case {
        const char* prerecorded;
        bool asked;
    };
    // Only the exact record "Accept" skips the question; "Deny" and lower-case "accept" ask again,
    // and the typed d then records Deny.
    for (const Case& c : {Case{"Accept", false}, Case{"Deny", true}, Case{"accept", true}}) {
        SCOPED_TRACE(c.prerecorded);
        Prerecord(c.prerecorded);
        debug_.Clear();
        TypedInput typed("d\n", true);
        TerminalInput in(typed.Fd());
        Stream out;
        ConsoleDisclaimer disclaimer(in, out.File(), workflow::kDisclaimerText, RecordPath(), debug_);
        disclaimer.withButtons = true;
        disclaimer.StartDisclaimer();
        EXPECT_EQ(disclaimer.accepted, !c.asked);
        EXPECT_EQ(out.Text().empty(), !c.asked);
        EXPECT_EQ(Recorded(), c.asked ? "Deny" : "Accept");
        disclaimer.StopDisclaimer();
        // When nothing was shown no thread ran, so there is no exit line.
        EXPECT_EQ(debug_.Lines().size(), c.asked ? 1u : 0u);
    }
}

TEST_F(ConsoleDisclaimerTest, WithoutButtonsTheTextStaysUpUntilStop) {
    TypedInput typed("a\n", true);
    TerminalInput in(typed.Fd());
    Stream out;
    ConsoleDisclaimer disclaimer(in, out.File(), workflow::kDisclaimerText, RecordPath(), debug_);
    disclaimer.StartDisclaimer();
    EXPECT_FALSE(disclaimer.accepted);
    EXPECT_EQ(Count(out.Text(), "Accept or Deny?"), 0u);
    EXPECT_TRUE(debug_.Lines().empty());
    // Without buttons the thread ends only at StopDisclaimer, and no answer is recorded.
    disclaimer.StopDisclaimer();
    EXPECT_EQ(debug_.Lines(), std::vector<std::string>{"[oVertaTester] KORU Thread Exit\r\n"});
    EXPECT_EQ(Recorded(), "");
}

// The disclaimer as the program's start-up runs it, one start after another
// on the same acceptance record.
class DisclaimerStartupTest : public ConsoleDisclaimerTest {
protected:
    DisclaimerStartupTest() {
        // Turns on showing the declaration at start-up for the "-fu1" run.
        std::ofstream(folder_ / "oVertaUpdate.ini") << "[FW_UPDATE_PARAM]\nShowDeclaration=1\n";
    }

    struct Start {
        bool pageShown = false;
        bool asked = false;
        std::vector<std::string> debug;
    };

    Start RunProgram(const std::string& input) {
        Start start;
        debug_.Clear();
        TypedInput typed(input, true);
        TerminalInput in(typed.Fd());
        Stream out;
        ConsoleDisclaimer disclaimer(in, out.File(), workflow::kDisclaimerText, RecordPath(), debug_);
        // The page hook marks that start-up reached the update page and quits the loop with 1, so
        // InitInstance returns.
        AppServices services{
            Services(folder_, {"-fu1"}),
            disclaimer,
            [&](page::CUpdatePage&) {
                start.pageShown = true;
                loop_.Quit(1);
            },
            {},
        };
        CPadFlasherApp app(std::move(services));
        app.InitInstance();
        // Whether the question was asked is judged from the captured output once start-up has
        // returned.
        start.asked = out.Text().find("Accept or Deny?") != std::string::npos;
        start.debug = debug_.Lines();
        return start;
    }

    static bool Has(const Start& start, const std::string& line) {
        return std::find(start.debug.begin(), start.debug.end(), line) != start.debug.end();
    }
};

TEST_F(DisclaimerStartupTest, DenyEndsTheProgramAndAsksAgainAcceptIsAskedOnce) {
    // Denying ends start-up before the page, logs "Deny: 0" and records Deny.
    const Start denied = RunProgram("d\n");
    EXPECT_TRUE(denied.asked);
    EXPECT_FALSE(denied.pageShown);
    EXPECT_TRUE(Has(denied, "Deny: 0\r\n"));
    EXPECT_EQ(Recorded(), "Deny");

    const Start accepted = RunProgram("a\n");
    EXPECT_TRUE(accepted.asked) << "a recorded Deny does not end the program by itself";
    EXPECT_TRUE(accepted.pageShown);
    EXPECT_TRUE(Has(accepted, "Accept: 1\r\n"));
    // The window's thread ended before start-up went on.
    const auto exitLine = std::find(accepted.debug.begin(), accepted.debug.end(), "[oVertaTester] KORU Thread Exit\r\n");
    ASSERT_NE(exitLine, accepted.debug.end());
    // The exit line must come before "Accept: 1", so start-up waits for the prompt's thread to
    // end.
    EXPECT_LT(exitLine - accepted.debug.begin(),
              std::find(accepted.debug.begin(), accepted.debug.end(), "Accept: 1\r\n") - accepted.debug.begin());

    // No input at all: the recorded Accept must skip the prompt, so no thread runs and no exit
    // line appears.
    const Start again = RunProgram("");
    EXPECT_FALSE(again.asked) << "the record written is the one read back";
    EXPECT_TRUE(again.pageShown);
    EXPECT_TRUE(Has(again, "Accept: 1\r\n"));
    EXPECT_FALSE(Has(again, "[oVertaTester] KORU Thread Exit\r\n"));
}

TEST_F(DisclaimerStartupTest, ATerminalThatEndsUnansweredEndsTheProgram) {
    // Lower-case "accept" is not taken as accepted, so the question is asked; the empty input ends
    // it unanswered, which ends the program like a Deny but leaves the record unchanged.
    Prerecord("accept");
    const Start start = RunProgram("");
    EXPECT_TRUE(start.asked);
    EXPECT_FALSE(start.pageShown);
    EXPECT_TRUE(Has(start, "Deny: 0\r\n"));
    EXPECT_EQ(Recorded(), "accept") << "an unanswered disclaimer records nothing";
}

}  // namespace
}  // namespace overta::console
