/*
 * Drives a DisclaimerSession through whole starts against an acceptance record kept in a scratch
 * folder, with debug output captured. Each test opens a session on a record path and feeds it
 * presses, releases, clicks, a resize or a close request. It then checks the record file, the
 * session's own view of the answer and the debug lines. The press-and-release cases come from one
 * table run as a parameterised suite. The other tests cover the skip rule for a recorded answer, a
 * record carried across sessions, a missing config folder, an empty record path, a resized window
 * and a window without buttons.
 */
#include "updater/workflow/DisclaimerSession.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/CaptureDebugOutput.h"
#include "shared/IniReader.h"
#include "tests/workflow/WorkflowTestSupport.h"
#include "updater/workflow/DisclaimerRecord.h"

namespace overta::workflow {
namespace {

// Checked as the literal text, not through the code's own constant.
const std::string kExitLine = "[oVertaTester] KORU Thread Exit\r\n";

class DisclaimerSessionTest : public ::testing::Test {
protected:
    // The record lives in the fixture's scratch folder, so a test starts with no record unless it
    // writes one.
    std::string RecordPath() const { return AcceptanceRecordPath(folder.Path()); }
    std::string Recorded() {
        CIniReader record(RecordPath());
        return ReadAcceptanceRecord(record);
    }
    // Asserts that the write succeeded, so a test never goes on against a record it failed to set
    // up.
    void Prerecord(const std::string& value) {
        CIniReader record(RecordPath());
        ASSERT_NE(WriteAcceptanceRecord(record, value), 0);
    }

    test::ScratchFolder folder;
    // Collects the debug lines the session writes, which the tests compare with the literal exit
    // line.
    platform::CaptureDebugOutput debug;
};

// Points of the window's layout (600 x 550): inside each button, and a point
// of the client area outside both.
struct Point {
    int x, y;
};
const DisclaimerLayout kWindow = ComputeDisclaimerLayout(kDisclaimerWindowWidth, kDisclaimerWindowHeight);
// Each point is one pixel in from opposite corners of its button, so both rest on the computed
// rectangles of the 600 x 550 window rather than on fixed numbers.
const Point kOnAccept{kWindow.accept.left + 1, kWindow.accept.bottom - 1};
const Point kOnDeny{kWindow.deny.right - 1, kWindow.deny.top + 1};
// The window's centre, (300, 275), lies in the text area, (24, 22, 576, 462) at this size, and on
// neither button.
const Point kInText{kDisclaimerWindowWidth / 2, kDisclaimerWindowHeight / 2};

struct Gesture {
    const char* name;
    Point down;
    std::optional<Point> up;  // nullopt: released outside the client area, then the window closed
    const char* recorded;     // what the record holds afterwards ("" : nothing written)
    bool closes;
    bool accepted;
};

// Lets gtest print a failing parameter by its name instead of its raw bytes.
void PrintTo(const Gesture& gesture, std::ostream* os) { *os << gesture.name; }

class DisclaimerGestures : public DisclaimerSessionTest, public ::testing::WithParamInterface<Gesture> {};

// Only a press and release on the same button gives an answer. Any other pair, or a close, must
// leave the record empty and Accepted false. Every case ends with exactly one exit line after
// Finish.
TEST_P(DisclaimerGestures, RecordAndOutcomeFollowPressAndRelease) {
    const Gesture& g = GetParam();
    DisclaimerSession session(RecordPath(), debug);
    ASSERT_TRUE(session.Open(true));
    session.ButtonDown(g.down.x, g.down.y);
    if (g.up) {
        session.ButtonUp(g.up->x, g.up->y);
        // The close is checked only when there is a release, because the other path requests the
        // close itself.
        EXPECT_EQ(session.CloseRequested(), g.closes);
    } else {
        session.CloseRequest();
    }
    session.Finish();
    EXPECT_EQ(Recorded(), g.recorded);
    EXPECT_EQ(session.Recorded(), g.recorded);
    EXPECT_EQ(session.Accepted(), g.accepted);
    EXPECT_EQ(debug.Lines(), std::vector<std::string>{kExitLine});
}

INSTANTIATE_TEST_SUITE_P(
    Table, DisclaimerGestures,
    ::testing::Values(Gesture{"AcceptOnAccept", kOnAccept, kOnAccept, "Accept", true, true},
                      Gesture{"DenyOnDeny", kOnDeny, kOnDeny, "Deny", true, false},
                      Gesture{"AcceptThenReleaseOnDeny", kOnAccept, kOnDeny, "", false, false},
                      Gesture{"DenyThenReleaseOnAccept", kOnDeny, kOnAccept, "", false, false},
                      Gesture{"AcceptThenReleaseInTheText", kOnAccept, kInText, "", false, false},
                      // The press left `accepted` set; the close must not count as an acceptance.
                      Gesture{"AcceptThenReleaseOutsideAndClose", kOnAccept, std::nullopt, "", true, false},
                      Gesture{"DenyThenReleaseOutsideAndClose", kOnDeny, std::nullopt, "", true, false}),
    [](const auto& info) { return std::string(info.param.name); });

// A mismatched pair must clear both the accepted flag and the deny press, so that a later click is
// not taken with a stale flag. The window then stays open, and the next Deny click is recorded at
// once, before any Finish.
TEST_F(DisclaimerSessionTest, PressOnOneAndReleaseOnTheOtherLeavesItOpenForTheNextAnswer) {
    DisclaimerSession session(RecordPath(), debug);
    ASSERT_TRUE(session.Open(true));
    session.ButtonDown(kOnAccept.x, kOnAccept.y);
    session.ButtonUp(kOnDeny.x, kOnDeny.y);
    EXPECT_FALSE(session.State().accepted);
    EXPECT_FALSE(session.State().denyPressed);
    EXPECT_FALSE(session.CloseRequested());
    session.ClickDeny();
    EXPECT_TRUE(session.CloseRequested());
    EXPECT_EQ(Recorded(), "Deny");
}

// Only the exact text Accept skips the window. A case change, Deny or an empty value shows it
// again, and opening leaves the stored value as it was.
TEST_F(DisclaimerSessionTest, OnlyAnExactRecordedAcceptSkipsTheDisclaimer) {
    struct Case {
        const char* prerecorded;
        bool shown;
    };
    for (const Case& c : {Case{"Accept", false}, Case{"Deny", true}, Case{"accept", true}, Case{"", true}}) {
        SCOPED_TRACE(c.prerecorded);
        Prerecord(c.prerecorded);
        // Cleared for each case, so the count of exit lines belongs to this session alone.
        debug.Clear();
        DisclaimerSession session(RecordPath(), debug);
        EXPECT_EQ(session.Open(true), c.shown);
        EXPECT_EQ(session.Accepted(), !c.shown);
        session.Finish();
        EXPECT_EQ(debug.Lines().size(), c.shown ? 1u : 0u) << "the exit line belongs to a shown disclaimer";
        EXPECT_EQ(Recorded(), c.prerecorded) << "opening never writes the record";
    }
}

// Three sessions share one path. A Deny is asked again at the next start, the second session's
// Accept makes the third skip the window, and the file starts with its section header.
TEST_F(DisclaimerSessionTest, TheRecordWrittenIsTheOneReadAtTheNextStart) {
    {
        DisclaimerSession first(RecordPath(), debug);
        ASSERT_TRUE(first.Open(true));
        first.ClickDeny();
        first.Finish();
        EXPECT_FALSE(first.Accepted());
    }
    {
        DisclaimerSession second(RecordPath(), debug);
        ASSERT_TRUE(second.Open(true)) << "a recorded Deny asks again";
        second.ClickAccept();
        second.Finish();
        EXPECT_TRUE(second.Accepted());
    }
    DisclaimerSession third(RecordPath(), debug);
    EXPECT_FALSE(third.Open(true));
    EXPECT_TRUE(third.Accepted());
    EXPECT_EQ(folder.Read("oVertaWorks.ini").find("[oVertaWorks]"), 0u);
}

// The home/.config/ folder does not exist yet. The record can be read right after the click, with
// no Finish.
TEST_F(DisclaimerSessionTest, AMissingConfigFolderIsCreatedForTheRecord) {
    const std::string path = AcceptanceRecordPath(folder.Path() + "home/.config/");
    DisclaimerSession session(path, debug);
    ASSERT_TRUE(session.Open(true));
    session.ClickAccept();
    EXPECT_TRUE(session.Accepted());
    CIniReader record(path);
    EXPECT_EQ(ReadAcceptanceRecord(record), "Accept");
}

// An empty path still shows the window and keeps the answer for that start, but no file appears in
// the scratch folder on either start.
TEST_F(DisclaimerSessionTest, WithoutARecordPathItAsksEveryTimeAndWritesNothing) {
    for (int start = 0; start < 2; ++start) {
        DisclaimerSession session("", debug);
        ASSERT_TRUE(session.Open(true));
        session.ClickAccept();
        EXPECT_TRUE(session.Accepted()) << "the answer holds for this start";
    }
    EXPECT_TRUE(folder.Names().empty());
}

TEST_F(DisclaimerSessionTest, ClicksUseTheLayoutOfTheLastPaint) {
    DisclaimerSession session(RecordPath(), debug);
    ASSERT_TRUE(session.Open(true));
    // At 250 x 500, the old point one pixel in from Accept's corner, (97, 527), lies right of
    // Accept's new right edge at 80, so that click does nothing. The corners (80, 480) and (40,
    // 440) both count as inside, edges included.
    session.SetClientSize(250, 500);  // Accept is (40, 440, 80, 480)
    EXPECT_EQ(session.Layout(), ComputeDisclaimerLayout(250, 500));
    session.ButtonDown(kOnAccept.x, kOnAccept.y);  // inside Accept of the old size only
    session.ButtonUp(kOnAccept.x, kOnAccept.y);
    EXPECT_FALSE(session.CloseRequested());
    session.ButtonDown(80, 480);
    session.ButtonUp(40, 440);
    EXPECT_EQ(session.Recorded(), "Accept");
}

// Open(false) shows a window without buttons. Clicks change nothing, a second Finish adds no
// second exit line, and no record file is made.
TEST_F(DisclaimerSessionTest, WithoutButtonsClicksDoNothingAndTheLineComesOnce) {
    DisclaimerSession session(RecordPath(), debug);
    ASSERT_TRUE(session.Open(false));
    session.ClickAccept();
    EXPECT_FALSE(session.CloseRequested());
    EXPECT_FALSE(session.Accepted());
    session.CloseRequest();
    session.Finish();
    session.Finish();
    EXPECT_EQ(debug.Lines(), std::vector<std::string>{kExitLine});
    EXPECT_FALSE(folder.Exists("oVertaWorks.ini"));
}

}  // namespace
}  // namespace overta::workflow
