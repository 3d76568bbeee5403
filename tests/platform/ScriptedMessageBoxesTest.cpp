// The test boxes: answers in script order, defaults when the script runs
// out or does not fit, and a record of everything shown.
#include <gtest/gtest.h>

#include "platform/ScriptedMessageBoxes.h"
#include "platform/VirtualTimeMessageLoop.h"
#include "tests/platform/RecordingWindow.h"

namespace overta::platform {
namespace {

// The boxes run their waits on this virtual loop. The page window stamps each delivery with the
// loop's elapsed milliseconds.
class ScriptedBoxesTest : public ::testing::Test {
protected:
    VirtualTimeMessageLoop loop;
    ScriptedMessageBoxes boxes{loop};
    std::vector<std::string> events;
    test::RecordingWindow page{loop, "page", events};
};

TEST_F(ScriptedBoxesTest, AnswersComeFromTheScriptInOrderAndEveryBoxIsRecorded) {
    // The first two entries carry no hold time, while the third holds its box open for 250 ms of
    // virtual time.
    boxes.Script(BoxAnswer::Yes);
    boxes.Script(BoxAnswer::No);
    boxes.Script(BoxAnswer::Ok, 250);

    EXPECT_EQ(boxes.Show(&page, "Do you want to ERASE Firmware !?", "Information!", BoxButtons::YesNo,
                         BoxIcon::Warning),
              BoxAnswer::Yes);
    EXPECT_EQ(boxes.Show(&page, "Do you REALLY want to ERASE Firmware !?", "Information!", BoxButtons::YesNo,
                         BoxIcon::Warning),
              BoxAnswer::No);
    // A box may have no owner, and it is recorded with a null owner.
    EXPECT_EQ(boxes.Show(nullptr, "devcon.exe not found!", "Error", BoxButtons::Ok, BoxIcon::Error), BoxAnswer::Ok);
    // All three entries were used, so none are left.
    EXPECT_EQ(boxes.ScriptLeft(), 0u);

    const auto& shown = boxes.Shown();
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[0].owner, &page);
    EXPECT_EQ(shown[0].text, "Do you want to ERASE Firmware !?");
    EXPECT_EQ(shown[0].caption, "Information!");
    EXPECT_EQ(shown[0].buttons, BoxButtons::YesNo);
    EXPECT_EQ(shown[0].icon, BoxIcon::Warning);
    EXPECT_EQ(shown[0].answer, BoxAnswer::Yes);
    EXPECT_TRUE(shown[0].scripted);
    EXPECT_EQ(shown[1].answer, BoxAnswer::No);
    EXPECT_EQ(shown[2].owner, nullptr);
    EXPECT_EQ(shown[2].caption, "Error");
    EXPECT_EQ(shown[2].icon, BoxIcon::Error);
    // Only the 250 ms hold advanced virtual time; the first two boxes took none.
    EXPECT_EQ(loop.ElapsedMs(), 250u);  // only the last box was held open
}

TEST_F(ScriptedBoxesTest, UnscriptedBoxesAnswerTheDefaultAndAreStillRecorded) {
    // With nothing scripted, a Yes/No box answers No and an OK box answers Ok. Neither advances
    // virtual time.
    EXPECT_EQ(boxes.Show(&page, "q", "Warning", BoxButtons::YesNo, BoxIcon::Warning), BoxAnswer::No);
    EXPECT_EQ(boxes.Show(&page, "n", "Message", BoxButtons::Ok, BoxIcon::Information), BoxAnswer::Ok);
    ASSERT_EQ(boxes.Shown().size(), 2u);
    EXPECT_FALSE(boxes.Shown()[0].scripted);
    EXPECT_FALSE(boxes.Shown()[1].scripted);
    EXPECT_EQ(loop.ElapsedMs(), 0u);
}

// When a scripted answer is not one of the box's buttons, the box gives its default instead (Ok
// for an OK box, No for Yes/No) and sets scriptMismatch.
TEST_F(ScriptedBoxesTest, AnAnswerThatIsNotAButtonOfTheBoxIsFlaggedAndTheDefaultGiven) {
    const struct {
        BoxButtons buttons;
        BoxAnswer scripted;
        BoxAnswer given;
    } cases[] = {
        {BoxButtons::Ok, BoxAnswer::Yes, BoxAnswer::Ok},
        {BoxButtons::Ok, BoxAnswer::No, BoxAnswer::Ok},
        {BoxButtons::YesNo, BoxAnswer::Ok, BoxAnswer::No},
    };
    for (const auto& c : cases) {
        boxes.Script(c.scripted);
        EXPECT_EQ(boxes.Show(nullptr, "t", "c", c.buttons, BoxIcon::None), c.given);
        EXPECT_TRUE(boxes.Shown().back().scriptMismatch);
    }
}

// The outer box holds for 2000 ms, and during that hold the 1000 ms timer opens an inner box. The
// inner box takes the second entry, Yes. Records are kept in the order boxes open, so the outer
// box is first even though the inner box closes first.
TEST_F(ScriptedBoxesTest, ABoxOpenedUnderAnotherIsRecordedAfterItAndTakesTheNextEntry) {
    boxes.Script(BoxAnswer::Ok, 2000);
    boxes.Script(BoxAnswer::Yes);
    loop.SetTimer(page, 1, 1000);
    page.onTimer = [&](TimerId) {
        // The timer is killed before the inner box opens, so it cannot tick again during the
        // remaining waits.
        loop.KillTimer(page, 1);
        boxes.Show(&page, "inner", "Warning!", BoxButtons::YesNo, BoxIcon::Warning);
    };
    boxes.Show(&page, "outer", "Error!", BoxButtons::Ok, BoxIcon::Warning);
    ASSERT_EQ(boxes.Shown().size(), 2u);
    EXPECT_EQ(boxes.Shown()[0].text, "outer");
    EXPECT_EQ(boxes.Shown()[0].openedAtTick, 0u);
    EXPECT_EQ(boxes.Shown()[1].text, "inner");
    EXPECT_EQ(boxes.Shown()[1].answer, BoxAnswer::Yes);
    EXPECT_EQ(boxes.Shown()[1].openedAtTick, 1000u);
}

// A box with no hold time still delivers a message queued before it, at time 0, while it is open.
TEST_F(ScriptedBoxesTest, AMessagePostedBeforeTheBoxIsDeliveredWhileItIsOpen) {
    loop.Post(page, 1284);
    boxes.Show(&page, "t", "c", BoxButtons::Ok, BoxIcon::None);
    EXPECT_EQ(events, std::vector<std::string>{"0 page msg 1284 0 0"});
}

}  // namespace
}  // namespace overta::platform
