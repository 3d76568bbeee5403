/*
 * Drives the page's command handlers one message at a time: Erase through its two confirmation
 * boxes, Verify and the banner it colours, the Ctrl+Alt hotkeys that lock and unlock Load Image,
 * and the update step sent with no controller present. Each test builds a page, sends one command
 * or key, and asserts on the scripted boxes, the view's controls, the debug lines or the status
 * text. Only the erase test builds its own bridge and page; the others use the fixture's.
 */
#include "PageFixture.h"

namespace overta::page::testing {
namespace {

using FlashCommandsTest = PageFixture;
using platform::BoxAnswer;

// Erase must end with the erase bar and its text back at zero, and Load Image enabled, whether the
// operator refuses at the first box, refuses at the second or confirms both.
TEST_F(FlashCommandsTest, EraseAsksTwiceAndAlwaysResetsTheBar) {
    struct Case {
        std::vector<BoxAnswer> answers;
        bool erased;
    };
    // Three answer scripts: No at the first box, Yes then No, and Yes twice; only the last reaches
    // the controller's DevIAPInvalidAppInfo.
    for (const Case& c : {Case{{BoxAnswer::No}, false}, Case{{BoxAnswer::Yes, BoxAnswer::No}, false},
                         Case{{BoxAnswer::Yes, BoxAnswer::Yes}, true}}) {
        SCOPED_TRACE(c.answers.size());
        // Each case gets a fresh bridge and controller on the loop's clock, so an erased
        // controller that has left the bus cannot carry into the next case.
        device::InProcessBridge bridge([this] { return loop_.ElapsedMs(); });
        auto& controller = bridge.AddController(sim::ProfileByName("6100"));
        platform::ScriptedMessageBoxes boxes(loop_);
        for (auto answer : c.answers) boxes.Script(answer);
        // The page is built by hand rather than through the fixture so that it talks to this
        // case's bridge and boxes; the folder string is given a trailing slash.
        CUpdatePage page(PageServices{loop_, boxes, debug_, bridge, fileDialog_, processRunner_, pausePrompt_,
                                      folder_.string() + "/", {}});
        page.InitPageValues();
        ASSERT_TRUE(page.IdentifyController());
        page.OnMessage(kWmCommand, kIdcErase, 0);
        EXPECT_EQ(boxes.Shown()[0].text, "Do you want to ERASE Firmware !?");
        EXPECT_EQ(boxes.Shown()[0].caption, "Information!");
        EXPECT_EQ(boxes.Shown()[0].buttons, platform::BoxButtons::YesNo);
        // The second box appears only after a Yes at the first, which is exactly the cases with
        // more than one scripted answer.
        if (c.answers.size() > 1) {
            EXPECT_EQ(boxes.Shown()[1].text, "Do you REALLY want to ERASE Firmware !?");
        }
        EXPECT_EQ(controller.CallCount(sim::Operation::DevIAPInvalidAppInfo), c.erased ? 1u : 0u);
        if (c.erased) {
            EXPECT_EQ(boxes.Shown().back().text, "Erase Finish!");
            // The controller left the bus while the box was open: its removal
            // was handled under the box and is the last status.
            EXPECT_EQ(page.StatusText(), "System PnP event.");
            EXPECT_EQ(page.DeviceHandle(), nullptr);
        }
        // Whatever the answers: the bar back at 0, Load Image enabled.
        EXPECT_EQ(page.View().Progress(kIdcEraseBar), (ProgressBar{0, 6, 0, 1}));
        EXPECT_EQ(page.View().Text(kIdcErasePercent), " 0 %");
        EXPECT_TRUE(page.View().IsEnabled(kIdcLoadImage));
    }
}

// The Verify box is shown at once, but the banner changes only on a banner timer tick, so each
// banner assertion follows an OnTimer call.
TEST_F(FlashCommandsTest, VerifyColoursTheBannerUntilTheControllerIsReset) {
    AddController("6810");
    auto& page = StartPageQuietly({"-fu1"});
    page.OnMessage(kWmCommand, kIdcVerify, 0);
    // The simulated firmware does not report itself verified.
    ASSERT_EQ(boxes_.Shown().size(), 1u);
    EXPECT_EQ(boxes_.Shown()[0].text, "Firmware Verify Fail!");
    EXPECT_EQ(page.VerifyState(), -1);
    page.OnTimer(kBannerTimer);
    EXPECT_EQ(page.View().GetBanner(), (Banner{BannerColour::Red, "Verify Fail!"}));
    // Resetting the controller's information clears the failed verify state, so the next tick
    // shows the installed banner again.
    page.ResetControllerInfo();
    page.OnTimer(kBannerTimer);
    EXPECT_EQ(page.View().GetBanner(), (Banner{BannerColour::Blue, "Device installed."}));
}

TEST_F(FlashCommandsTest, HotkeysLockAndUnlockTheImageChoice) {
    auto& page = PageWithStartValues();
    // The two flags after the key are Ctrl and Alt held; Ctrl+Alt+L disables Load Image and writes
    // a debug line.
    EXPECT_FALSE(page.PreTranslateKeyDown('L', true, true));
    EXPECT_FALSE(page.View().IsEnabled(kIdcLoadImage));
    EXPECT_TRUE(HasDebugLine("[oVertaUpdate] Ctrl + Alt + L\r\n"));
    page.PreTranslateKeyDown('U', true, false);  // Alt not held: nothing
    EXPECT_FALSE(page.View().IsEnabled(kIdcLoadImage));
    page.PreTranslateKeyDown('U', true, true);
    EXPECT_TRUE(page.View().IsEnabled(kIdcLoadImage));
    EXPECT_TRUE(HasDebugLine("[oVertaUpdate] Ctrl + Alt + U\r\n"));
}

// With no controller added, the step message writes nothing to the update log and loads no image.
TEST_F(FlashCommandsTest, TheStepIsIgnoredWithoutAController) {
    auto& page = StartPageQuietly({"-fu1"});
    page.OnMessage(WM_UPDATE_STEP, 0, 0);
    EXPECT_EQ(page.UpdateLog(), "");
    EXPECT_FALSE(page.ImageLoaded());
}

}  // namespace
}  // namespace overta::page::testing
