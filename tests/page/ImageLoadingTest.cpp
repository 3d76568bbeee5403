/*
 * Tests that loading a firmware image into the update page either succeeds, filling the page's
 * image texts and enabling the download, or fails with the log tail and message boxes each case
 * expects. Each test writes an image into the fixture's program folder through WriteImage. It then
 * starts a CUpdatePage on a simulated controller and calls LoadImage, passing the name with the
 * -in switch or answering the scripted file dialog. The compatibility tests also script answers to
 * the questions the load asks about controller type, model and WT1 model. Tests that need their
 * own controller, boxes or loop build a bridge and page per case and call Forget on the loop after
 * OnInitDialog.
 */
#include "PageFixture.h"

#include "platform/PrivateProfile.h"
#include "updater/image/ImageFamilies.h"
#include "apps/ovimage/ImageWriter.h"
#include "tests/support/LoopRun.h"

#include <fstream>

namespace overta::page::testing {
namespace {

// Adds to PageFixture only a writer of built images, so each test chooses the family by extension
// and the controller separately.
class ImageLoadingTest : public PageFixture {
protected:
    // Writes an image of the family with this extension into the program
    // folder and returns its main record count.
    std::size_t WriteImage(const std::string& fileName, const std::string& extension,
                           void (*adjust)(image::ImageSpec&) = nullptr) {
        // Every image gets the same 640-byte pattern payload, model and version unless adjust
        // changes the spec; the version shows up again as the page's version text.
        image::ImageSpec spec;
        // The extension picks the family; callers pass only extensions of families the builder
        // knows.
        spec.family = *image::FamilyOfExtension(extension);
        spec.payload = image::PatternBytes(32 * 20, 7);
        spec.model = "6810";
        spec.version = "5.13";
        spec.customerIndex = 0;
        if (adjust) adjust(spec);
        const auto built = image::BuildImage(spec);
        EXPECT_TRUE(built.image) << built.error;
        // Written in binary so the bytes reach the file unchanged; the temporary stream closes at
        // the end of the statement, so the file is complete before any page reads it.
        std::ofstream(folder_ / fileName, std::ios::binary)
            .write(reinterpret_cast<const char*>(built.image->bytes.data()),
                   static_cast<std::streamsize>(built.image->bytes.size()));
        // The record count the page must use as the upper bound of its download bar.
        return built.image->codeRows;
    }
};

TEST_F(ImageLoadingTest, AcceptedImageShowsItsTexts) {
    AddController("6810");
    const std::size_t rows = WriteImage("Line3.681P", ".681p");
    // The -in name is a bare file name, found in the program folder where WriteImage put it.
    auto& page = StartPageQuietly({"-fu1", "-inLine3.681P"});
    ASSERT_EQ(page.LoadImage(), 1);
    EXPECT_TRUE(page.ImageLoaded());
    EXPECT_EQ(page.Info().typeCode.load(), 10);
    // The log quotes the name as given, while the view below shows it lower-cased.
    EXPECT_EQ(page.UpdateLog(),
              "[oVertaUpdate] Auto run preload image\r\nLine3.681P\r\n[oVertaUpdate] KVC6810\r\n");
    EXPECT_TRUE(HasDebugLine("[oVertaUpdate] New FW\r\n"));
    page.DoDataExchange();
    const auto& view = page.View();
    EXPECT_EQ(view.Text(kIdcImageName), "line3.681p");
    EXPECT_EQ(view.Text(kIdcImageType), "PCAP6810 SERIES");
    EXPECT_EQ(view.Text(kIdcImageModel), "6810 (KORU)");
    EXPECT_EQ(view.Text(kIdcImageVersion), "5.13");
    EXPECT_EQ(view.Text(kIdcImageInterface), "USB");
    EXPECT_EQ(view.Text(kIdcImageTouch), "All Points");
    EXPECT_EQ(view.Text(kIdcErasePercent), " 0 %");
    EXPECT_EQ(view.Progress(kIdcDownloadBar).upper, static_cast<int>(rows));
    EXPECT_TRUE(view.IsEnabled(kIdcGo));
    // A successful load raises no message box.
    EXPECT_TRUE(boxes_.Shown().empty());
}

TEST_F(ImageLoadingTest, FailuresOfTheLoad) {
    // file is nullptr when nothing is written, so the load meets a missing file; autoRun defaults
    // to on, and one case turns it off.
    struct Case {
        const char* name;
        bool controller;
        const char* file;             // written into the program folder
        const char* target;           // -in switch
        bool corruptCheckWord;
        const char* lastLogLine;
        std::vector<std::string> boxes;
        bool autoRun = true;
    };
    const Case cases[] = {
        {"unknown extension", true, "a.bin", "a.bin", false, "[oVertaUpdate] Unknown image format\r\n", {}},
        {"missing file", true, nullptr, "none.681p", false, "[oVertaUpdate] Load frimware file error!\r\n", {}},
        {"header check word", true, "b.681p", "b.681p", true, "[oVertaUpdate] Load frimware file error!\r\n",
         {"Firmware Header Error!"}},
        {"header check word, AutoRun off", true, "b2.681p", "b2.681p", true, "[oVertaUpdate] Load frimware file error!\r\n",
         {"Firmware Header Error!", "Load frimware file error!\r\nPlease try again."}, false},
        {"no controller", false, "c.681p", "c.681p", false, "[oVertaUpdate] Invalid device handle\r\n", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Fresh boxes and bridge per case, so one case's boxes never count in the next and the
        // controller can be present or absent.
        platform::ScriptedMessageBoxes boxes(loop_);
        device::InProcessBridge bridge([this] { return loop_.ElapsedMs(); });
        if (c.controller) bridge.AddController(sim::ProfileByName("6810"));
        if (c.file) {
            WriteImage(c.file, ".681p");
            if (c.corruptCheckWord) {
                // Opened for input and output so the file keeps its contents; output alone would
                // truncate it.
                std::fstream file(folder_ / c.file, std::ios::in | std::ios::out | std::ios::binary);
                // The byte at offset 33 is overwritten so the header's check word no longer
                // matches.
                file.seekp(33);
                file.put('\x5A');
            }
        }
        CUpdatePage page(PageServices{loop_, boxes, debug_, bridge, fileDialog_, processRunner_, pausePrompt_, folder_.string() + "/",
                                      {"-fu1", std::string("-in") + c.target}});
        ASSERT_TRUE(page.OnInitDialog());
        // The page is a local of this iteration, while loop_ is shared by all cases.
        loop_.Forget(page);
        // Set after OnInitDialog and before LoadImage; with AutoRun off the load error also gets
        // its own box after the header box.
        page.Settings().AutoRun = c.autoRun ? 1 : 0;
        EXPECT_EQ(page.LoadImage(), 0);
        EXPECT_FALSE(page.ImageLoaded());
        const std::string& log = page.UpdateLog();
        // Only the log's tail is compared, since earlier lines differ between cases.
        EXPECT_EQ(log.substr(log.size() - std::string(c.lastLogLine).size()), c.lastLogLine);
        std::vector<std::string> shown;
        for (const auto& box : boxes.Shown()) shown.push_back(box.text);
        EXPECT_EQ(shown, c.boxes) << "AutoRun keeps the load-error box away";
        // Without a controller the load fails on the device handle, yet the image was already read
        // far enough to fill its texts.
        if (!c.controller) {
            page.DoDataExchange();
            EXPECT_EQ(page.View().Text(kIdcImageType), "PCAP6810 SERIES") << "the texts stay shown";
        }
    }
}

TEST_F(ImageLoadingTest, TheDialogWhenNothingIsPreselected) {
    AddController("6810");
    WriteImage("d.681p", ".681p");
    // A settings file is present, so saving the chosen name later raises no read-error box, unlike
    // the test below.
    std::ofstream(folder_ / "oVertaUpdate.ini", std::ios::binary) << "[FW_UPDATE_PARAM]\r\nPreLoadImage=1\r\n";
    auto& page = PageWithStartValues();
    ASSERT_TRUE(page.IdentifyController());

    // Cancelled: only the log changes.
    fileDialog_.Script(std::nullopt);
    // A scripted nullopt makes the dialog return as cancelled.
    EXPECT_EQ(page.LoadImage(), 0);
    EXPECT_EQ(page.UpdateLog(), "[oVertaUpdate] Load image cancel\r\n");
    ASSERT_EQ(fileDialog_.Requests().size(), 1u);
    // The filter and initial name follow the controller's type code, and the dialog is owned by
    // the page.
    EXPECT_EQ(fileDialog_.Requests()[0].filter, "KVC6810 Firmware Image|*.681p|*.*|*.*||");
    EXPECT_EQ(fileDialog_.Requests()[0].initialName, "*.681p");
    EXPECT_EQ(fileDialog_.Requests()[0].owner, &page);
    EXPECT_FALSE(page.ImageLoaded());

    // Chosen, with PreLoadImage: the settings are read first and the name is remembered.
    page.Settings().PreLoadImage = 1;
    const std::string path = (folder_ / "d.681p").string();
    fileDialog_.Script(path);
    EXPECT_EQ(page.LoadImage(), 1);
    EXPECT_EQ(page.ImagePath(), path);
    // TargetFirmware1 keeps only the file name, while ImagePath keeps the full path.
    EXPECT_EQ(page.Settings().TargetFirmware1, "d.681p");
    CIniReader reader((folder_ / "oVertaUpdate.ini").string());
    EXPECT_EQ(reader.ReadValue("PreLoadImageName", "FW_UPDATE_PARAM"), path);
    EXPECT_EQ(reader.ReadValue("PreLoadImage", "FW_UPDATE_PARAM"), "1");
    // After a load the load button is disabled and Go is enabled.
    EXPECT_FALSE(page.View().IsEnabled(kIdcLoadImage));
    EXPECT_TRUE(page.View().IsEnabled(kIdcGo));
    EXPECT_TRUE(boxes_.Shown().empty());
}

// No settings file exists here: the page reports the read error, still loads the image and still
// writes the name into a new file.
TEST_F(ImageLoadingTest, MissingSettingsFileIsReportedAndTheLoadGoesOn) {
    AddController("6810");
    WriteImage("e.681p", ".681p");
    auto& page = PageWithStartValues();
    ASSERT_TRUE(page.IdentifyController());
    page.Settings().PreLoadImage = 1;
    fileDialog_.Script((folder_ / "e.681p").string());
    EXPECT_EQ(page.LoadImage(), 1);
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{"Read Setting File Error!"});
    EXPECT_EQ(CIniReader((folder_ / "oVertaUpdate.ini").string()).ReadValue("PreLoadImageName", "FW_UPDATE_PARAM"),
              (folder_ / "e.681p").string());
}

TEST_F(ImageLoadingTest, DialogFilterFollowsTheTypeCode) {
    struct Case {
        const char* profile;
        const char* filter;
    };
    // Each controller type code brings its own filter; the last profile offers several extensions.
    for (const Case c : {Case{"6600", "KVC6600 Firmware Image|*.66p|*.*|*.*||"},
                         Case{"4500", "KVC4500 Firmware Image|*.45p|*.*|*.*||"},
                         Case{"61fc", "KORU Firmware Image|*.ovtp|*.66p|*.34p|*.*|*.*||"}}) {
        SCOPED_TRACE(c.profile);
        device::InProcessBridge bridge([this] { return loop_.ElapsedMs(); });
        bridge.AddController(sim::ProfileByName(c.profile));
        // A dialog of its own per case, so the first request is this case's; the load's result is
        // not checked, only the request.
        platform::ScriptedFileDialog dialog;
        // An empty argument list gives no -in name, so LoadImage has to ask the dialog.
        CUpdatePage page(PageServices{loop_, boxes_, debug_, bridge, dialog, processRunner_, pausePrompt_, folder_.string() + "/", {}});
        page.InitPageValues();
        ASSERT_TRUE(page.IdentifyController());
        page.LoadImage();
        ASSERT_EQ(dialog.Requests().size(), 1u);
        EXPECT_EQ(dialog.Requests()[0].filter, c.filter);
    }
}

// An upper-case name is accepted and kept lower-cased; a container image for a second controller
// loads with type code 5 and an image type of Unknown.
TEST_F(ImageLoadingTest, UpperCaseExtensionAndContainerImages) {
    AddController("6100");
    WriteImage("F.OVTP", ".ovtp");
    auto& page = StartPageQuietly({"-fu1", "-inF.OVTP"});
    EXPECT_EQ(page.LoadImage(), 1);
    EXPECT_EQ(page.Info().typeCode.load(), 4);
    EXPECT_EQ(page.Image().imageFileName, "f.ovtp");

    // A second bridge so the container image meets a controller of its own family.
    device::InProcessBridge bridge([this] { return loop_.ElapsedMs(); });
    bridge.AddController(sim::ProfileByName("6600"));
    WriteImage("g.66p", ".66p");
    CUpdatePage container(PageServices{loop_, boxes_, debug_, bridge, fileDialog_, processRunner_, pausePrompt_, folder_.string() + "/",
                                       {"-fu1", "-ing.66p"}});
    ASSERT_TRUE(container.OnInitDialog());
    loop_.Forget(container);
    EXPECT_EQ(container.LoadImage(), 1);
    EXPECT_EQ(container.Info().typeCode.load(), 5);
    const std::string& log = container.UpdateLog();
    EXPECT_NE(log.find("[oVertaUpdate] KVC6600\r\n[oVertaUpdate] Load image success\r\n"), std::string::npos);
    container.DoDataExchange();
    EXPECT_EQ(container.View().Text(kIdcImageType), "Unknown");
}

// Every family's image names its family in the update log, as the line has
// always read it.
TEST_F(ImageLoadingTest, EveryFamilysImageLogsItsFamilyLine) {
    struct Case {
        const char* profile;
        const char* extension;
        const char* line;
    };
    const Case cases[] = {
        {"6100", ".ovtp", "[oVertaUpdate] KVC6100\r\n"}, {"6600", ".66p", "[oVertaUpdate] KVC6600\r\n"},
        {"6800", ".68p", "[oVertaUpdate] KVC6800\r\n"},  {"3400", ".34p", "[oVertaUpdate] KVC3400\r\n"},
        {"6810", ".681p", "[oVertaUpdate] KVC6810\r\n"}, {"6820", ".682p", "[oVertaUpdate] KVC6820\r\n"},
        {"3410", ".341p", "[oVertaUpdate] KVC3410\r\n"}, {"3420", ".342p", "[oVertaUpdate] KVC3420\r\n"},
        {"8620", ".86p", "[oVertaUpdate] KVC8620\r\n"},  {"4500", ".45p", "[oVertaUpdate] KVC4500\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.profile);
        device::InProcessBridge bridge([this] { return loop_.ElapsedMs(); });
        bridge.AddController(sim::ProfileByName(c.profile));
        // One file name per family, all in the shared folder.
        const std::string name = std::string("family") + c.extension;
        WriteImage(name, c.extension);
        CUpdatePage page(PageServices{loop_, boxes_, debug_, bridge, fileDialog_, processRunner_, pausePrompt_,
                                      folder_.string() + "/", {"-fu1", "-in" + name}});
        ASSERT_TRUE(page.OnInitDialog());
        loop_.Forget(page);
        EXPECT_EQ(page.LoadImage(), 1);
        EXPECT_NE(page.UpdateLog().find(c.line), std::string::npos) << page.UpdateLog();
    }
}

// The load button's command under AutoRun loads no file: the log shows an empty name line, then
// the unknown-format line, and TargetFirmware1 stays empty.
TEST_F(ImageLoadingTest, LoadCommandUnderAutoRunFindsNoName) {
    AddController("6810");
    auto& page = StartPageQuietly({"-fu1", "-ina.681p"});
    page.OnMessage(kWmCommand, kIdcLoadImage, 0);
    EXPECT_EQ(page.Settings().TargetFirmware1, "");
    EXPECT_EQ(page.UpdateLog(),
              "[oVertaUpdate] Auto run preload image\r\n\r\n[oVertaUpdate] Unknown image format\r\n");
}

using CompatibilityTest = ImageLoadingTest;

// With FWInfoConfirm on, the load asks about the type first and about the model only after a Yes;
// a No to either makes LoadImage return 0.
TEST_F(CompatibilityTest, QuestionsDecideTheLoad) {
    struct Case {
        const char* name;
        std::vector<platform::BoxAnswer> answers;
        int result;
        std::size_t questions;
    };
    const Case cases[] = {
        {"type question answered No", {platform::BoxAnswer::No}, 0, 1},
        {"both answered Yes", {platform::BoxAnswer::Yes, platform::BoxAnswer::Yes}, 1, 2},
        {"model question answered No", {platform::BoxAnswer::Yes, platform::BoxAnswer::No}, 0, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        device::InProcessBridge bridge([this] { return loop_.ElapsedMs(); });
        bridge.AddController(sim::ProfileByName("6810"));
        WriteImage("h.681p", ".681p");
        platform::ScriptedMessageBoxes boxes(loop_);
        // Answers are consumed in the order they were scripted.
        for (auto answer : c.answers) boxes.Script(answer);
        CUpdatePage page(PageServices{loop_, boxes, debug_, bridge, fileDialog_, processRunner_, pausePrompt_, folder_.string() + "/",
                                      {"-fu1", "-inh.681p"}});
        ASSERT_TRUE(page.OnInitDialog());
        loop_.Forget(page);
        page.Settings().FWInfoConfirm = 1;
        EXPECT_EQ(page.LoadImage(), c.result);
        // At least the expected questions; later boxes are not checked.
        ASSERT_GE(boxes.Shown().size(), c.questions);
        // The simulated controller's type text differs from the image's, which is what raises the
        // question.
        EXPECT_EQ(boxes.Shown()[0].text,
                  "Controller Type: \"KV8350\" is different with FW: \"PCAP6810 SERIES\"\r\n Do you want to download it?\r\n");
        EXPECT_EQ(boxes.Shown()[0].buttons, platform::BoxButtons::YesNo);
        EXPECT_EQ(boxes.Shown()[0].caption, "oVertaUpdate");
        if (c.questions == 2) {
            EXPECT_EQ(boxes.Shown()[1].text,
                      "Controller Model: \"P6810-8350\" is different with FW: \"6810 (KORU)\"\r\n Do you want to download it?\r\n");
        }
    }
}

// The WT1 model is read from the text before the dot: "0.9" and "1.05" give 1, "2.1" through
// "5.12" give their digit, and "6.0", "12.0", "a.1", "1" without a dot and "" all give 9.
TEST_F(CompatibilityTest, WT1ModelOfAVersionText) {
    const std::pair<const char*, int> cases[] = {{"0.9", 1}, {"1.05", 1}, {"2.1", 2}, {"3.", 3}, {"4.0", 4},
                                                 {"5.12", 5}, {"6.0", 9}, {"1", 9},   {"", 9},    {"12.0", 9},
                                                 {"a.1", 9}};
    for (const auto& [text, model] : cases) EXPECT_EQ(CUpdatePage::WT1ModelOf(text), model) << text;
}

// A controller whose factory firmware is version 1.00 counts as multi-model; an image of 1.50 has
// the same WT1 model and passes. An image of 3.00 passes under WT1UpgradeFromModel 1, is refused
// with a box under CheckModel, and otherwise raises a question.
TEST_F(CompatibilityTest, MultiModelControllers) {
    struct Case {
        const char* name;
        const char* imageVersion;
        int upgradeFrom;
        int checkModel;
        std::vector<platform::BoxAnswer> answers;
        int result;
        const char* box;  // nullptr: none
    };
    const Case cases[] = {
        {"same WT1 model", "1.50", 0, 1, {}, 1, nullptr},
        {"upgrade rule", "3.00", 1, 1, {}, 1, nullptr},
        {"refused under CheckModel", "3.00", 0, 1, {}, 0, "Check WT1 Model Fail! (1.00 <-> 3.00)\r\n"},
        {"asked without CheckModel", "3.00", 0, 0, {platform::BoxAnswer::Yes}, 1,
         "WT1 Model: \"1.00\" is different with FW: \"3.00\"\r\n Do you want to download it?\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        device::InProcessBridge bridge([this] { return loop_.ElapsedMs(); });
        // The factory firmware is changed before AddController so the controller starts with it.
        auto profile = sim::ProfileByName("6100");
        profile.factoryFirmware.model = "PCAP6202";
        profile.factoryFirmware.version = "1.00";
        bridge.AddController(profile);
        const std::string version = c.imageVersion;
        {
            // Only the version matters here, so the spec leaves model and customer at their
            // defaults.
            image::ImageSpec spec;
            spec.family = *image::FamilyOfExtension(".ovtp");
            spec.payload = image::PatternBytes(64, 3);
            spec.version = version;
            const auto built = image::BuildImage(spec);
            std::ofstream(folder_ / "m.ovtp", std::ios::binary)
                .write(reinterpret_cast<const char*>(built.image->bytes.data()),
                       static_cast<std::streamsize>(built.image->bytes.size()));
        }
        // A loop, boxes and debug capture per case, so the debug lines are counted per case and
        // RunToQuit runs only this page's loop.
        platform::VirtualTimeMessageLoop loop;
        platform::ScriptedMessageBoxes boxes(loop);
        platform::CaptureDebugOutput debug;
        for (auto answer : c.answers) boxes.Script(answer);
        CUpdatePage page(PageServices{loop, boxes, debug, bridge, fileDialog_, processRunner_, pausePrompt_, folder_.string() + "/",
                                      {"-fu1", "-inm.ovtp"}});
        ASSERT_TRUE(page.OnInitDialog());
        loop.Forget(page);
        ASSERT_TRUE(page.Info().multiModelController);
        page.Settings().WT1UpgradeFromModel = c.upgradeFrom;
        page.Settings().CheckModel = c.checkModel;
        EXPECT_EQ(page.LoadImage(), c.result);
        if (c.box) {
            ASSERT_FALSE(boxes.Shown().empty());
            EXPECT_EQ(boxes.Shown()[0].text, c.box);
        } else {
            EXPECT_TRUE(boxes.Shown().empty());
        }
        const auto lines = debug.Lines();
        // The upgrade line appears exactly once when the upgrade rule lets the load through, and
        // never otherwise.
        EXPECT_EQ(std::count(lines.begin(), lines.end(), "[oVertaUpdate] Upgrade From Model: 1.\r\n"),
                  c.upgradeFrom == 1 ? 1 : 0);
        if (c.checkModel && c.result == 0) {
            // A refusal under CheckModel ends the program with exit code 0.
            EXPECT_EQ(overta::testing::RunToQuit(loop), 0) << "AutoExit asks the program to end";
        }
    }
}

}  // namespace
}  // namespace overta::page::testing
