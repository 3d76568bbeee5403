/*
 * Tests the window-free parts of the disclaimer: the declaration text and how it splits into
 * lines, and the acceptance record's path, key and read rules. They also cover the button and text
 * rectangles computed from a client size, the window's placement and paint pacing, and the state
 * changes that a press and release make. ComputeDisclaimerLayout produces the layout that
 * DisclaimerButtonDown and DisclaimerButtonUp use to update a DisclaimerState. DisclaimerButtonUp
 * returns the answer to record, if there is one. Expected values are worked out by hand rather
 * than taken from the code under test.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "shared/IniReader.h"
#include "tests/workflow/WorkflowTestSupport.h"
#include "updater/workflow/DisclaimerLayout.h"
#include "updater/workflow/DisclaimerRecord.h"
#include "updater/workflow/DisclaimerState.h"
#include "updater/workflow/DisclaimerText.h"

namespace overta::workflow {
namespace {

TEST(DisclaimerText, HasTheShapeTheWindowWasMadeFor) {
    // The declaration as issued: 1581 characters in 26 lines, none longer
    // than 77 characters (the window's text area was laid out for that).
    EXPECT_EQ(kDisclaimerText.size(), 1581u);
    const std::vector<std::string_view> lines = DisclaimerLines(kDisclaimerText);
    ASSERT_EQ(lines.size(), 26u);
    EXPECT_EQ(lines[0], "Declaration and Disclaimer");
    // Heading, empty line, 10 lines, empty line, 12 lines, empty last line.
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const bool empty = i == 1 || i == 12 || i == 25;
        EXPECT_EQ(lines[i].empty(), empty) << "line " << i;
        EXPECT_LE(lines[i].size(), 77u) << "line " << i;
        EXPECT_EQ(lines[i].find_first_of("\r\n"), std::string_view::npos) << "only CR LF pairs separate lines";
    }
}

TEST(DisclaimerLines, BreaksOnlyAtCrLf) {
    // A lone LF stays inside its line, and a trailing CR LF gives one more, empty, line. Empty
    // input gives a single empty line rather than none.
    EXPECT_EQ(DisclaimerLines("a\r\nb\nc\r\n"), (std::vector<std::string_view>{"a", "b\nc", ""}));
    EXPECT_EQ(DisclaimerLines(""), std::vector<std::string_view>{""});
}

class AcceptanceRecord : public ::testing::Test {
protected:
    test::ScratchFolder folder;
    // Built from the folder member declared just above, which must stay declared first so it is
    // initialised before this one.
    CIniReader record{AcceptanceRecordPath(folder.Path())};
};

TEST_F(AcceptanceRecord, LivesInTheConfigFolderUnderItsSectionAndKey) {
    // The path is the config folder as given, ending in its slash, with the file name appended.
    EXPECT_EQ(AcceptanceRecordPath("/home/op/.config/"), "/home/op/.config/oVertaWorks.ini");
    // Nothing has been written yet, so the read gives empty text.
    EXPECT_EQ(ReadAcceptanceRecord(record), "") << "missing file";
    ASSERT_NE(WriteAcceptanceRecord(record, kAcceptValue), 0);
    EXPECT_EQ(folder.Read("oVertaWorks.ini").find("[oVertaWorks]"), 0u);
    EXPECT_NE(folder.Read("oVertaWorks.ini").find("Declaration and Disclaimer=Accept"), std::string::npos);
    EXPECT_EQ(ReadAcceptanceRecord(record), "Accept");
}

TEST_F(AcceptanceRecord, OnlyAnExactAcceptSkipsTheWindow) {
    struct Case {
        const char* recorded;
        bool skips;
    };
    // Each value is written and then read back, so the rule is tested on what the record returns:
    // it is case-sensitive and does not accept a prefix.
    for (const Case& c : {Case{"Accept", true}, Case{"Deny", false}, Case{"accept", false}, Case{"ACCEPT", false},
                          Case{"Acceptable", false}, Case{"", false}}) {
        SCOPED_TRACE(c.recorded);
        ASSERT_NE(WriteAcceptanceRecord(record, c.recorded), 0);
        EXPECT_EQ(RecordSkipsDisclaimer(ReadAcceptanceRecord(record)), c.skips);
    }
}

TEST_F(AcceptanceRecord, OnlyTheFirstFifteenCharactersAreRead) {
    ASSERT_NE(WriteAcceptanceRecord(record, "Accept-and-more-text"), 0);
    // Twenty characters are stored, but the read stops at fifteen, giving "Accept-and-more". A
    // long value that starts with Accept is therefore still not an exact Accept.
    EXPECT_EQ(ReadAcceptanceRecord(record), "Accept-and-more");
}

// Worked by hand from the window's fractions of the client size W x H, each
// division truncated: Accept (4W/25, 22H/25, 8W/25, 24H/25), Deny (17W/25, ...,
// 21W/25, ...), the outer frames 2 wider on every side, the text frame
// (W/25, H/25 - 3, 24W/25, 21H/25 + 3) and the text (W/25, H/25, 24W/25, 21H/25).
TEST(DisclaimerLayout, ScalesWithTheClientSize) {
    // For 584 x 512: 4 x 584 / 25 = 93.44 gives 93, 22 x 512 / 25 = 450.56 gives 450, 8 x 584 / 25
    // gives 186 and 24 x 512 / 25 gives 491. The frame's top is 512 / 25 = 20, less 3, which is
    // 17.
    const DisclaimerLayout layout = ComputeDisclaimerLayout(584, 512);
    EXPECT_EQ(layout.accept, (Rect{93, 450, 186, 491}));
    EXPECT_EQ(layout.deny, (Rect{397, 450, 490, 491}));
    EXPECT_EQ(layout.acceptOuter, (Rect{91, 448, 188, 493}));
    EXPECT_EQ(layout.denyOuter, (Rect{395, 448, 492, 493}));
    EXPECT_EQ(layout.frame, (Rect{23, 17, 560, 433}));
    EXPECT_EQ(layout.text, (Rect{23, 20, 560, 430}));

    // 250 and 500 divide by 25 exactly, so nothing is truncated. A zero size leaves only the text
    // frame's 3-pixel margins.
    const DisclaimerLayout exact = ComputeDisclaimerLayout(250, 500);
    EXPECT_EQ(exact.accept, (Rect{40, 440, 80, 480}));
    EXPECT_EQ(exact.deny, (Rect{170, 440, 210, 480}));
    EXPECT_EQ(ComputeDisclaimerLayout(0, 0).frame, (Rect{0, -3, 0, 3}));
}

// 600 x 550 at (cx/2 - 300, cy/2 - 275); a paint when 100 ms have passed.
TEST(DisclaimerWindow, CentredOnTheScreenAndPacedByWrappingTicks) {
    // 1025 / 2 = 512 and 769 / 2 = 384 are truncated before the offsets are taken, giving 212 and
    // 109.
    EXPECT_EQ(DisclaimerWindowPlacement(1920, 1080), (WindowPlacement{660, 265, 600, 550}));
    EXPECT_EQ(DisclaimerWindowPlacement(1025, 769), (WindowPlacement{212, 109, 600, 550}));
    EXPECT_FALSE(DisclaimerPaintDue(1099, 1000));
    EXPECT_TRUE(DisclaimerPaintDue(1100, 1000));
    EXPECT_FALSE(DisclaimerPaintDue(50, 0xFFFFFFF0u)) << "66 ms across the wrap is not enough";
    // Counting the 16 ticks up to the wrap, 0x40 is 80 ms after 0xFFFFFFF0, and 0x54 is exactly
    // 100, the first value at which a paint is due.
    EXPECT_FALSE(DisclaimerPaintDue(0x40, 0xFFFFFFF0u));
    EXPECT_TRUE(DisclaimerPaintDue(0x54, 0xFFFFFFF0u));
}

// Points in a 584 x 512 client area.
constexpr int kAcceptX = 100, kDenyX = 400, kButtonY = 460;
// At this size Accept spans x 93 to 186 and Deny spans 397 to 490, both over y 450 to 491, so 100,
// 400 and 460 fall inside. (300, 100) lies on neither button.
constexpr int kOutsideX = 300, kOutsideY = 100;

struct Click {
    const char* name;
    int downX, downY, upX, upY;
    // nullopt where the release decides nothing and no answer is recorded.
    std::optional<std::string_view> recorded;
    DisclaimerState after;
};

class DisclaimerClicks : public ::testing::TestWithParam<Click> {};

// Every case starts from a state with buttons and the 584 x 512 layout. Only the returned answer
// and the whole state afterwards are compared.
TEST_P(DisclaimerClicks, PressAndReleaseDecide) {
    const Click& c = GetParam();
    const DisclaimerLayout layout = ComputeDisclaimerLayout(584, 512);
    DisclaimerState state;
    state.withButtons = true;
    DisclaimerButtonDown(state, layout, c.downX, c.downY);
    EXPECT_EQ(DisclaimerButtonUp(state, layout, c.upX, c.upY), c.recorded);
    EXPECT_EQ(state, c.after);
}

INSTANTIATE_TEST_SUITE_P(
    Table, DisclaimerClicks,
    ::testing::Values(
        Click{"AcceptOnAccept", kAcceptX, kButtonY, kAcceptX, kButtonY, "Accept", {true, true, false, true}},
        Click{"DenyOnDeny", kDenyX, kButtonY, kDenyX, kButtonY, "Deny", {true, false, true, true}},
        Click{"AcceptThenReleaseOnDeny", kAcceptX, kButtonY, kDenyX, kButtonY, std::nullopt, {false, false, false, true}},
        Click{"DenyThenReleaseOnAccept", kDenyX, kButtonY, kAcceptX, kButtonY, std::nullopt, {false, false, false, true}},
        Click{"AcceptThenReleaseOutside", kAcceptX, kButtonY, kOutsideX, kOutsideY, std::nullopt, {false, false, false, true}},
        Click{"DenyThenReleaseOutside", kDenyX, kButtonY, kOutsideX, kOutsideY, std::nullopt, {false, false, false, true}},
        Click{"OutsideThenReleaseOnAccept", kOutsideX, kOutsideY, kAcceptX, kButtonY, std::nullopt, {false, false, false, true}},
        Click{"EdgesBelongToTheArea", 93, 450, 186, 491, "Accept", {true, true, false, true}},
        Click{"JustOutsideTheEdge", 92, 450, 92, 450, std::nullopt, {false, false, false, true}}),
    [](const auto& info) { return std::string(info.param.name); });

// The state by itself keeps the accepted flag after a close. The session tests check that this
// flag is not turned into an acceptance.
TEST(DisclaimerState, PressOnAcceptThenWindowClosedLeavesAcceptedSet) {
    // The release happened outside the client area: no release message.
    const DisclaimerLayout layout = ComputeDisclaimerLayout(584, 512);
    DisclaimerState state;
    state.withButtons = true;
    DisclaimerButtonDown(state, layout, kAcceptX, kButtonY);
    DisclaimerCloseRequest(state);
    EXPECT_EQ(state, (DisclaimerState{true, true, false, true}));
}

// withButtons stays false: the press and release return nothing, and the state still equals a
// default one.
TEST(DisclaimerState, WithoutButtonsClicksChangeNothing) {
    const DisclaimerLayout layout = ComputeDisclaimerLayout(584, 512);
    DisclaimerState state;
    DisclaimerButtonDown(state, layout, kAcceptX, kButtonY);
    EXPECT_EQ(DisclaimerButtonUp(state, layout, kAcceptX, kButtonY), std::nullopt);
    EXPECT_EQ(state, DisclaimerState{});
}

// A value-initialised layout, as before any paint, gives no answer and no close for a click at the
// origin.
TEST(DisclaimerState, ClickBeforeTheFirstPaintRecordsNothing) {
    const DisclaimerLayout unpainted{};
    DisclaimerState state;
    state.withButtons = true;
    DisclaimerButtonDown(state, unpainted, 0, 0);
    EXPECT_EQ(DisclaimerButtonUp(state, unpainted, 0, 0), std::nullopt);
    EXPECT_FALSE(state.closeRequested);
    EXPECT_FALSE(state.accepted);
}

}  // namespace
}  // namespace overta::workflow
