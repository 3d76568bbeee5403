/*
 * Tests the page's start sequence and the single operations it runs: the settings chosen with and
 * without switches, the model check that can end the program, posting the first update step with
 * one retry, closing the controller on destruction, choosing a target set and reading barcode
 * info. Most tests use the fixture's shared loop, boxes and bridge. Others build their own loop,
 * bridge and page, so that each case starts with no posts, boxes or pending quit. When a failed
 * check shows a box, it leaves a quit request behind, and RunToQuit drains that request.
 */
#include "PageFixture.h"
#include "tests/support/LoopRun.h"

#include <fstream>

namespace overta::page::testing {
namespace {

using PageStartTest = PageFixture;

TEST_F(PageStartTest, WithoutSwitchesTheProductionProfileDecides) {
    AddController("6810");
    // A settings file does not change the start: only the image loader reads it.
    std::ofstream(folder_ / "oVertaUpdate.ini") << "[FW_UPDATE_PARAM]\r\nAutoRun=0\r\nCheckModel=0\r\n";
    auto& page = StartPage();
    const auto& s = page.Settings();
    // These values come from the production profile. The ini file written above asks for AutoRun=0
    // and CheckModel=0, yet both come out as 1.
    EXPECT_EQ(s.AutoRun, 1);
    EXPECT_EQ(s.AutoExit, 1);
    EXPECT_EQ(s.CheckModel, 1);
    EXPECT_EQ(s.RetryCnt, 1);
    EXPECT_EQ(s.AutoRetry, 1);
    EXPECT_EQ(s.Model1, "MARLIN_1018");
    EXPECT_EQ(s.TargetFirmware1, "PCAP6810_LD1018v13_0001_QZT_14p1_THQA.681p");
    EXPECT_EQ(s.Kv8350UniformityTable, 1);
    EXPECT_EQ(s.Kv8350UniformityThreshold, 15);
    // The simulated 6810 is no MARLIN_1018: the start ends the program.
    EXPECT_FALSE(started_);
    ASSERT_EQ(boxes_.Shown().size(), 1u);
    EXPECT_EQ(boxes_.Shown()[0].text, "Check ModelName Fail!");
    EXPECT_EQ(boxes_.Shown()[0].caption, "oVertaUpdate");
    EXPECT_EQ(boxes_.Shown()[0].icon, platform::BoxIcon::Error);
    EXPECT_TRUE(HasDebugLine("[oVertaUpdate] Check Current Controller Information.\r\n"));
    // The failed model check leaves a quit request in the loop; RunToQuit runs the loop up to it
    // and is expected to return 0.
    EXPECT_EQ(overta::testing::RunToQuit(loop_), 0);
}

TEST_F(PageStartTest, ForceUpdateKeepsTheProfileOutAndStartsTheRun) {
    AddController("6810");
    // The expectations below show where each switch lands: -fu1 gives ForceUpdate 1 and CheckModel
    // 0, -in gives an image path joined to the page folder, and -tm gives TargetModel1.
    auto& page = StartPage({"-fu1", "-inimage.681p", "-tmP6810-8350"});
    EXPECT_TRUE(started_);
    const auto& s = page.Settings();
    EXPECT_EQ(s.CheckModel, 0);
    EXPECT_EQ(s.ForceUpdate, 1);
    EXPECT_EQ(s.Model1, " ");
    EXPECT_EQ(s.TargetModel1, "P6810-8350");
    EXPECT_EQ(page.TargetIndex(), 0);
    EXPECT_EQ(page.ImagePath(), folder_.string() + "/image.681p");
    EXPECT_EQ(page.View().Title(), "oVertaUpdate v2.3.2.7 For ZK-Demo (KVC6810)");
    EXPECT_EQ(page.StatusText(), "Device installed.\r\n");
    EXPECT_EQ(page.View().Text(kIdcModel), "P6810-8350");
    // Go! is enabled only for an image path set when the controller was
    // identified; the automatic run sets its path afterwards.
    EXPECT_FALSE(page.View().IsEnabled(kIdcGo));
    EXPECT_TRUE(page.View().IsEnabled(kIdcLoadImage));
    EXPECT_EQ(page.View().Text(kIdcErasePercent), " 0 %");
    EXPECT_EQ(page.View().Text(kIdcImageModel), "-");
    EXPECT_EQ(page.View().Progress(kIdcEraseBar), (ProgressBar{0, 6, 0, 1}));
    EXPECT_EQ(page.View().Progress(kIdcWaitBar), (ProgressBar{0, 60, 0, 1}));
    // The automatic run's first step is posted.
    const auto posts = loop_.PostAttempts();
    // Only accepted WM_UPDATE_STEP posts are counted, so a rejected attempt would not be mistaken
    // for the posted step.
    EXPECT_EQ(std::count_if(posts.begin(), posts.end(),
                            [](const auto& p) { return p.message == WM_UPDATE_STEP && p.accepted; }),
              1);
    EXPECT_TRUE(boxes_.Shown().empty());
}

TEST_F(PageStartTest, MultiModelControllerIsNoted) {
    auto profile = sim::ProfileByName("6100");
    profile.factoryFirmware.model = "PCAP6202";
    AddController(profile);
    auto& page = StartPage({"-dwp0"});
    EXPECT_TRUE(page.Info().multiModelController);
    EXPECT_TRUE(HasDebugLine("[oVertaUpdate] PCAP6202, multi-model controller.\r\n"));
}

TEST_F(PageStartTest, PostingRetriesOnceAfterTenMilliseconds) {
    struct Case {
        std::size_t failing;
        std::size_t attempts;
        bool delivered;
    };
    // Each case gives the number of posts made to fail, the attempts expected and whether the last
    // one is accepted. With 1 failing, the first post is rejected and the retry is accepted. With
    // 2 or 3 failing, both attempts are rejected and no third is made.
    for (const Case c : {Case{0, 1, true}, Case{1, 2, true}, Case{2, 2, false}, Case{3, 2, false}}) {
        SCOPED_TRACE(c.failing);
        // A fresh loop for each case keeps the failure count and the recorded attempts from
        // carrying over into the next case.
        platform::VirtualTimeMessageLoop loop;
        CUpdatePage page(PageServices{loop, boxes_, debug_, bridge_, fileDialog_, processRunner_, pausePrompt_, folder_.string() + "/", {}});
        loop.FailNextPosts(c.failing);
        // The command goes straight to OnMessage on a page that was never started; the page posts
        // the step in response.
        page.OnMessage(kWmCommand, kIdcGo, 0);  // the start command
        const auto posts = loop.PostAttempts();
        ASSERT_EQ(posts.size(), c.attempts);
        for (const auto& post : posts) EXPECT_EQ(post.message, WM_UPDATE_STEP);
        if (c.attempts == 2) {
            // The gap is measured in the loop's virtual time, so it is exactly 10 ms.
            EXPECT_EQ(posts[1].atMs - posts[0].atMs, 10u);
        }
        EXPECT_EQ(posts.back().accepted, c.delivered);
    }
}

TEST_F(PageStartTest, DestructionClosesTheControllerAndSaysSo) {
    AddController("6810");
    StartPage({"-fu1"});
    // After the start, the bridge holds exactly one open handle to the simulated controller.
    ASSERT_EQ(bridge_.OpenHandleCount(), 1u);
    // The view is reset first, in the same order as the fixture's destructor, so it lets go of the
    // page before the page is destroyed.
    view_.reset();
    page_.reset();
    EXPECT_EQ(bridge_.OpenHandleCount(), 0u);
    ASSERT_FALSE(debug_.Lines().empty());
    // The exit line ends in "\n", while the other debug lines checked here end in "\r\n".
    EXPECT_EQ(debug_.Lines().back(), "[oVertaUpdate] Exit.\n");
}

using TargetSetTest = PageFixture;

TEST_F(TargetSetTest, ChoosesTheLastMatchingSetThatPassesItsChecks) {
    struct Case {
        const char* name;
        void (*settings)(UpdateSettings&);
        int index;  // -1: "Check ModelName Fail!"
    };
    // The "last equal model wins" case expects index 2 because Model3 is the last set naming the
    // controller's model. The version case expects 0 because set 2 is excluded. The CRC case
    // leaves no set.
    const Case cases[] = {
        {"model check off", [](UpdateSettings& s) { s.CheckModel = 0; }, 0},
        {"last equal model wins",
         [](UpdateSettings& s) { s.Model1 = "p6810-8350", s.Model2 = "other", s.Model3 = "P6810-8350"; }, 2},
        {"no model matches", [](UpdateSettings& s) { s.Model1 = "X", s.Model2 = "Y", s.Model3 = "Z"; }, -1},
        {"version check excludes a set",
         [](UpdateSettings& s) {
             s.Model1 = s.Model2 = "P6810-8350";
             s.CheckVersion = 1;
             s.Version1 = "5.12";
             s.Version2 = "9.99";
         },
         0},
        {"CRC check leaves no set",
         [](UpdateSettings& s) {
             s.Model1 = "P6810-8350";
             s.CheckCRC = 1;
             s.CRC1 = "0x0000";
         },
         -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own bridge, loop and boxes, so boxes and quit requests from a failing
        // case do not reach the next one; the bridge's clock reads the fixture loop's elapsed
        // time.
        device::InProcessBridge bridge([this] { return loop_.ElapsedMs(); });
        auto profile = sim::ProfileByName("6810");
        bridge.AddController(profile);
        platform::VirtualTimeMessageLoop loop;
        platform::ScriptedMessageBoxes boxes(loop);
        CUpdatePage page(PageServices{loop, boxes, debug_, bridge, fileDialog_, processRunner_, pausePrompt_, folder_.string() + "/", {}});
        page.InitPageValues();
        // CheckModel is set to 1 before the case's settings are applied, so only "model check off"
        // turns it off.
        page.Settings().CheckModel = 1;
        c.settings(page.Settings());
        ASSERT_TRUE(page.IdentifyController());
        // MatchTargetSet reports success exactly when a set is chosen; on failure TargetIndex is
        // -1.
        EXPECT_EQ(page.MatchTargetSet(), c.index >= 0);
        EXPECT_EQ(page.TargetIndex(), c.index);
        if (c.index < 0) {
            ASSERT_EQ(boxes.Shown().size(), 1u);
            EXPECT_EQ(boxes.Shown()[0].text, "Check ModelName Fail!");
            EXPECT_EQ(overta::testing::RunToQuit(loop), 0);  // the quit request is pending
        } else {
            EXPECT_TRUE(boxes.Shown().empty());
        }
    }
}

TEST_F(TargetSetTest, LoaderAndMarlinRules) {
    // A loader is never model-checked.
    auto& loader = AddController("6810");
    // Marking the application info invalid and resetting leaves the simulated controller in its
    // boot loader; the 2000 ms virtual sleep lets the reset finish before the page identifies it.
    loader.DevIAPInvalidAppInfo();
    loader.Reset();
    loop_.Sleep(2000);
    auto& page = PageWithStartValues();
    page.Settings().CheckModel = 1;
    ASSERT_TRUE(page.IdentifyController());
    EXPECT_TRUE(page.MatchTargetSet());
    EXPECT_EQ(page.TargetIndex(), 0);
    // Instead of the failure box, the loader gets a single warning, and set 0 is still chosen.
    ASSERT_EQ(boxes_.Shown().size(), 1u);
    EXPECT_EQ(boxes_.Shown()[0].text, "Check Model with Boot loader!");
    EXPECT_EQ(boxes_.Shown()[0].icon, platform::BoxIcon::Warning);

    // A MARLIN_ model without "_1"/"_2" takes its code from the descriptive text.
    device::InProcessBridge bridge([this] { return loop_.ElapsedMs(); });
    auto profile = sim::ProfileByName("6810");
    profile.factoryFirmware.model = "MARLIN_X";
    // The four characters after the first twenty are "ABCD". The expected model name, MARLIN_ABCD,
    // equals Model2, so index 1 is chosen.
    profile.descriptiveText = "01234567890123456789ABCDEFG";
    bridge.AddController(profile);
    // This page shares the fixture's loop and boxes but has its own bridge, with only the MARLIN
    // controller on it.
    CUpdatePage marlin(PageServices{loop_, boxes_, debug_, bridge, fileDialog_, processRunner_, pausePrompt_, folder_.string() + "/", {}});
    marlin.InitPageValues();
    marlin.Settings().CheckModel = 1;
    marlin.Settings().Model2 = "MARLIN_ABCD";
    ASSERT_TRUE(marlin.IdentifyController());
    EXPECT_TRUE(marlin.MatchTargetSet());
    EXPECT_EQ(marlin.Info().modelName, "MARLIN_ABCD");
    EXPECT_EQ(marlin.TargetIndex(), 1);
}

using BarcodeTest = PageFixture;

TEST_F(BarcodeTest, ReadKeepsTheBlockAndItsUpperCaseText) {
    auto& controller = AddController("6800");
    std::array<std::uint8_t, 64> block{};
    const std::string text = "sn-0042-abc";
    std::copy(text.begin(), text.end(), block.begin());
    // Only the first 60 bytes are saved, so byte 60 lies outside the stored block.
    block[60] = 0x77;
    ASSERT_EQ(controller.DevSaveBarcodeInfo(std::span<const std::uint8_t>(block.data(), 60)), 1);
    auto& page = PageWithStartValues();
    ASSERT_TRUE(page.IdentifyController());
    page.ReadBarcodeInfo();
    // The stored "sn-0042-abc" comes back upper-cased.
    EXPECT_EQ(page.BarcodeText(), "SN-0042-ABC");
    EXPECT_TRUE(boxes_.Shown().empty());

    // A failed read keeps what was read before and says so in an unowned box.
    controller.InjectFault(FailAlways(sim::Operation::DevGetBarcodeInfo));
    const auto before = page.BarcodeBuffer();
    page.ReadBarcodeInfo();
    EXPECT_EQ(page.BarcodeBuffer(), before);
    EXPECT_EQ(page.BarcodeText(), "SN-0042-ABC");
    ASSERT_EQ(boxes_.Shown().size(), 1u);
    EXPECT_EQ(boxes_.Shown()[0].text, "Device not support Get Barcode Info!");
    EXPECT_EQ(boxes_.Shown()[0].caption, "oVertaAutoUpdate");
    // This box has no owner and a different caption from the "oVertaUpdate" boxes of the start
    // sequence.
    EXPECT_EQ(boxes_.Shown()[0].owner, nullptr);
}

}  // namespace
}  // namespace overta::page::testing
