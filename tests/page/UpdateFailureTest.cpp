#include "UpdateRunFixture.h"
#include "platform/Paths.h"

#include "platform/ProcessRunner.h"
#include "updater/image/ImageSums.h"
#include "platform/LittleEndian.h"
#include "updater/workflow/UpdateRecord.h"
#include "tests/support/LoopRun.h"

namespace overta::page::testing {
namespace {

using UpdateFailureTest = UpdateRunFixture;

sim::Fault MakeFault(sim::Fault::Kind kind, sim::Operation operation, std::uint32_t count = 0,
                     std::optional<std::uint64_t> returnAfterMs = std::nullopt) {
    sim::Fault fault;
    fault.kind = kind;
    fault.operation = operation;
    fault.count = count;
    fault.returnAfterMs = returnAfterMs;
    return fault;
}

// A failing device call of the erase or the download: the run retries once
// (RetryCnt 1 after the start), fails the same way again and ends for good.
TEST_F(UpdateFailureTest, EveryFailingCallOfTheEraseAndTheDownloadEndsTheRun) {
    using Kind = sim::Fault::Kind;
    using Op = sim::Operation;
    struct Case {
        sim::Fault fault;
        const char* logLine;
    };
    const Case cases[] = {
        {MakeFault(Kind::FailAlways, Op::DevIAPInvalidAppInfo), "[oVertaUpdate] DevIAPInvalidAppInfo Fail!\r\n"},
        {MakeFault(Kind::FailAlways, Op::DevMCUReset), "[oVertaUpdate] DevMCUReset Fail!\r\n"},
        {MakeFault(Kind::FailAlways, Op::DevIAPQueryLoaderReady), "[oVertaUpdate] Query Loader Ready Fail!\r\n"},
        {MakeFault(Kind::FailAlways, Op::DevIAPEraseFlash), "[oVertaUpdate] Flash Erase Firmware Fail!\r\n"},
        {MakeFault(Kind::FailAlways, Op::DevIAPWriteBlock), "[oVertaUpdate] Downalod Fail: Page: 0, Block: 0, CRC: "},
        {MakeFault(Kind::FailAlways, Op::DevIAPCheckBinaryCRC), "[oVertaUpdate] Check binary CRC Fail!\r\n"},
        // The erase's reset works, every later one fails: the download's.
        {MakeFault(Kind::FailFrom, Op::DevMCUReset, 2), "[oVertaUpdate] MCU Reset Fail!\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.logLine);
        auto run = Prepare("6800", ".68p");
        run->controller->InjectFault(c.fault);
        EXPECT_EQ(overta::testing::RunToQuit(run->loop), 0);
        EXPECT_TRUE(run->LogHas(c.logLine)) << run->page->UpdateLog();
        EXPECT_EQ(run->LogCount("[oVertaUpdate] Update Error, Wait Retry!\r\n\r\n"), 1u);
        const std::string& log = run->page->UpdateLog();
        EXPECT_EQ(log.substr(log.size() - 30), "oVertaAutoUpdate Result: FAIL!");
        EXPECT_TRUE(run->page->ResultFailed());
        EXPECT_EQ(run->page->StatusText(), "Firmware update FAIL! Please try again!");
        EXPECT_TRUE(run->boxes.Shown().empty()) << "AutoRetry and AutoRun keep every box away";
        EXPECT_EQ(ReadFile("TS_Log.txt").substr(0, 4), "FW V");
        EXPECT_NE(ReadFile("TS_Log.txt").find("Result: Fail\r\n"), std::string::npos);
        // The 6800 family keeps the record of a failed update.
        if (run->controller->Present()) {
            const auto record = workflow::DecodeUpdateRecord(run->controller->UpdateRecord());
            ASSERT_TRUE(record);
            EXPECT_EQ(record->status, 0) << "status byte: failure";
        }
    }
}

TEST_F(UpdateFailureTest, TheControllerDoesNotComeBackAfterTheErase) {
    auto run = Prepare("6800", ".68p", RunOptions::Profile([](sim::SimProfile& p) { p.absentMs = 500000; }));
    run->page->Settings().RetryCnt = 0;
    // Each counted second shows itself in the status and on the wait bar.
    run->RunUntil([&] { return run->page->StatusText() == "Wait device response: 30 secs"; }, 120000);
    EXPECT_EQ(run->page->View().Progress(kIdcWaitBar).position, 30);
    EXPECT_EQ(overta::testing::RunToQuit(run->loop), 0);
    EXPECT_TRUE(run->LogHas("[oVertaUpdate] Wait Erase PnP timeout!\r\nPlease try again.\r\n"));
    // 60 counted seconds, the time-out on the 61st tick.
    EXPECT_GE(run->loop.ElapsedMs(), 61000u);
    EXPECT_LT(run->loop.ElapsedMs(), 63000u);
    EXPECT_EQ(run->page->View().Progress(kIdcWaitBar).position, 60);
}

TEST_F(UpdateFailureTest, TheControllerDoesNotComeBackAfterTheDownload) {
    auto run = Prepare("6800", ".68p");
    run->page->Settings().RetryCnt = 0;
    run->page->Settings().AutoRetry = 0;  // the time-out box shows
    run->RunUntil([&] { return run->page->DownloadDone(); });
    ASSERT_TRUE(run->page->DownloadDone());
    run->controller->Unplug();
    EXPECT_EQ(overta::testing::RunToQuit(run->loop), 0);
    EXPECT_TRUE(run->LogHas("[oVertaUpdate] Wait Download PnP timeout!\r\nPlease try again.\r\n"));
    const auto boxes = run->BoxTexts();
    EXPECT_NE(std::find(boxes.begin(), boxes.end(), "Wait Download PnP timeout!\r\nPlease try again."), boxes.end());
}

TEST_F(UpdateFailureTest, AControllerThatVanishesInTheRecordsIsUpdatedOnTheRetry) {
    struct Case {
        int retries;
        int exitCode;
    };
    for (const Case c : {Case{1, 1}, Case{2, 1}, Case{0, 0}}) {
        SCOPED_TRACE(c.retries);
        auto run = Prepare("6810", ".681p", RunOptions::Image([](image::ImageSpec& spec) {
                               spec.payload = image::PatternBytes(32 * 150, 5);
                           }));
        // The 100th record write takes the controller off the bus; it comes
        // back in its loader two seconds later.
        run->controller->InjectFault(
            MakeFault(sim::Fault::Kind::VanishAt, sim::Operation::DevIAPWriteBlock, 100, std::uint64_t{2000}));
        run->page->Settings().RetryCnt = c.retries;
        EXPECT_EQ(overta::testing::RunToQuit(run->loop), c.exitCode) << run->page->UpdateLog();
        EXPECT_EQ(run->LogCount("[oVertaUpdate] Update Error, Wait Retry!\r\n\r\n"), c.retries > 0 ? 1u : 0u);
        EXPECT_EQ(run->page->Settings().RetryCnt, c.retries > 0 ? c.retries - 1 : 0);
        if (c.exitCode == 1) {
            EXPECT_EQ(*run->controller->RunningIdentity(), run->image.identity);
        }
    }
}

// A multi-model controller that drops out in the download comes back in its
// loader, whose version reads " Unknown ". The retry's image check compares
// the WT1 model the controller had before this run's erase, so the retry can
// pass; the loader's own text never reaches a WT1 box.
TEST_F(UpdateFailureTest, TheRetryOfAMultiModelControllerChecksTheModelItHadBeforeTheErase) {
    for (const int checkModel : {1, 0}) {
        SCOPED_TRACE(checkModel);
        RunOptions options;
        options.profile = [](sim::SimProfile& profile) {
            profile.factoryFirmware.model = "PCAP6202";
            profile.factoryFirmware.version = "1.00";
        };
        options.image = [](image::ImageSpec& spec) {
            spec.version = "1.50";  // the same WT1 model as 1.00
            spec.identityModel = "PCAP6202";
            spec.payload = image::PatternBytes(32 * 60, 5);
        };
        auto run = Prepare("6100", ".ovtp", options);
        ASSERT_TRUE(run->page->Info().multiModelController);
        run->page->Settings().CheckModel = checkModel;
        run->page->Settings().RetryCnt = 1;
        run->controller->InjectFault(
            MakeFault(sim::Fault::Kind::VanishAt, sim::Operation::DevIAPWriteBlock, 20, std::uint64_t{2000}));

        EXPECT_EQ(run->loop.Run(), 1) << run->page->UpdateLog();
        EXPECT_EQ(run->LogCount("[oVertaUpdate] Update Error, Wait Retry!\r\n\r\n"), 1u);
        for (const std::string& box : run->BoxTexts()) EXPECT_EQ(box.find("WT1"), std::string::npos) << box;
        EXPECT_FALSE(run->DebugHas("[oVertaUpdate] Check WT1 Model Fail! ( Unknown  <-> 1.50)\r\n"));
        EXPECT_EQ(*run->controller->RunningIdentity(), run->image.identity);
    }
}

// A record whose checksum byte does not match its data, in an image whose
// own sums were made to fit around it so that it loads.
TEST_F(UpdateFailureTest, ARecordWithABadChecksum) {
    {
        auto run = Prepare("6800", ".68p");
        std::fstream file(folder_ / "run.68p", std::ios::in | std::ios::out | std::ios::binary);
        std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(file)), {});
        const std::size_t headerLength = bytes[0];
        const std::size_t mainCount = platform::GetU16(bytes, 17);
        bytes[headerLength + 5 * 36 + 34] ^= 0x01;
        platform::PutU32(bytes, 19,
                      image::ImageChecksum32(std::span(bytes).subspan(headerLength, mainCount * 36)));
        platform::PutU16(bytes, 33, image::HeaderCheckWord(std::span(bytes).first(54)));
        file.seekp(0);
        file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        file.close();
        EXPECT_EQ(overta::testing::RunToQuit(run->loop), 0);
        // The run stops at the record; the binary check then decides.
        EXPECT_TRUE(run->LogHas("[oVertaUpdate] Verify Block Fail!\r\n"));
        EXPECT_TRUE(run->LogHas("[oVertaUpdate] Check binary CRC Fail!\r\n"));
        EXPECT_TRUE(run->boxes.Shown().empty());
    }
    {
        auto run = Prepare("6600", ".66p");
        std::fstream file(folder_ / "run.66p", std::ios::in | std::ios::out | std::ios::binary);
        std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(file)), {});
        const std::size_t descriptor1 = 162, descriptor2 = 172;
        const std::size_t codeAt = platform::GetU32(bytes, descriptor2 + 6) + 82;
        const std::size_t count = platform::GetU16(bytes, descriptor2 + 4);
        const std::size_t descriptor3 = platform::GetU32(bytes, descriptor1 + 6) + 82;
        bytes[codeAt + 3 * 36 + 34] ^= 0x01;
        std::vector<std::uint8_t> descriptors(bytes.begin() + descriptor1, bytes.begin() + descriptor1 + 20);
        descriptors.insert(descriptors.end(), bytes.begin() + static_cast<std::ptrdiff_t>(descriptor3),
                           bytes.begin() + static_cast<std::ptrdiff_t>(descriptor3) + 10);
        platform::PutU16(bytes, 72,
                      image::ContainerCheckWord(std::span(bytes).subspan(codeAt, count * 36), descriptors));
        file.seekp(0);
        file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        file.close();
        EXPECT_EQ(overta::testing::RunToQuit(run->loop), 0);
        // Shown even with AutoRetry, once per attempt, and not logged.
        EXPECT_EQ(run->BoxTexts(), (std::vector<std::string>{"Verify Block Fail!", "Verify Block Fail!"}));
        EXPECT_FALSE(run->LogHas("Verify Block Fail!"));
    }
}

TEST_F(UpdateFailureTest, AnAlreadyUpdatedControllerEndsTheRunAtOnce) {
    for (const char* profileName : {"6800", "6810"}) {
        SCOPED_TRACE(profileName);
        // The controller already runs the image: flash it first.
        const std::string extension = std::string(profileName) == "6800" ? ".68p" : ".681p";
        auto setup = Prepare(profileName, extension);
        ASSERT_EQ(overta::testing::RunToQuit(setup->loop), 1);
        const auto identity = *setup->controller->RunningIdentity();

        // A second run on the same controller, not forced.
        device::InProcessBridge& bridge = setup->bridge;
        platform::VirtualTimeMessageLoop& loop = setup->loop;
        platform::ScriptedMessageBoxes boxes(loop);
        platform::CaptureDebugOutput debug;
        auto target = identity;
        auto arguments = TargetSwitches("run" + extension, target);
        arguments[0] = "-dwp0";
        const auto dacCalls = setup->controller->CallCount(sim::Operation::DevResetDAC);
        setup->view.reset();
        setup->page.reset();
        CUpdatePage again(PageServices{loop, boxes, debug, bridge, fileDialog_, processRunner_, pausePrompt_,
                                       folder_.string() + "/", arguments});
        ASSERT_TRUE(again.OnInitDialog());
        EXPECT_EQ(overta::testing::RunToQuit(loop), 1);
        const std::string& log = again.UpdateLog();
        EXPECT_NE(log.find("[oVertaUpdate] Check FW Information.\r\n"), std::string::npos);
        EXPECT_NE(log.find("already download!\r\n"), std::string::npos);
        EXPECT_EQ(log.substr(log.size() - 30), "oVertaAutoUpdate Result: PASS!");
        EXPECT_FALSE(again.ImageLoaded());
        EXPECT_EQ(log.find("[oVertaUpdate] Load Image."), std::string::npos);
        EXPECT_NE(ReadFile("TS_Log.txt").find("Result: Pass"), std::string::npos);
        // Only the families without parameter texts recalibrate their DAC.
        EXPECT_EQ(setup->controller->CallCount(sim::Operation::DevResetDAC) - dacCalls,
                  std::string(profileName) == "6800" ? 1u : 0u);
    }
}

TEST_F(UpdateFailureTest, LoopTestCountsPassesWithoutUsingRetries) {
    auto run = Prepare("6810", ".681p");
    run->page->Settings().LoopTest = 1;
    run->page->Settings().RetryCnt = 2;
    run->RunUntil([&] { return run->page->LoopCount() >= 2; });
    ASSERT_GE(run->page->LoopCount(), 2);
    EXPECT_EQ(run->page->Settings().RetryCnt, 2);
    EXPECT_TRUE(run->LogHas("[oVertaUpdate] Update Error, Wait Retry!\r\n\r\n"));
    // Without retries the next pass ends the loop through the final failure.
    run->page->Settings().AutoRetry = 0;
    EXPECT_EQ(overta::testing::RunToQuit(run->loop), 0);
    EXPECT_TRUE(run->page->ResultFailed());
}

// Stands in for the re-enumeration helper: takes the controller off the bus
// and back as the real one does through ovsim, and keeps every call.
class FakeDevcon : public platform::ProcessRunner {
public:
    explicit FakeDevcon(sim::SimController*& controller) : controller_(controller) {}
    platform::ProcessResult RunAndWait(const std::string& path, std::string_view parameters) override {
        calls.push_back({path, platform::SplitParameters(parameters)});
        const auto& args = calls.back().second;
        if (outcome == platform::ProcessResult::Outcome::Exited) {
            if (!args.empty() && args[0] == "remove") controller_->Unplug();
            if (!args.empty() && args[0] == "rescan") controller_->Plug();
        }
        platform::ProcessResult result;
        result.outcome = outcome;
        result.exitCode = exitCode;
        return result;
    }
    std::vector<std::pair<std::string, std::vector<std::string>>> calls;
    // What every run of the helper gives back.
    platform::ProcessResult::Outcome outcome = platform::ProcessResult::Outcome::Exited;
    int exitCode = 0;

private:
    sim::SimController*& controller_;
};

// The re-enumeration after the download: the remove argument cut from the
// device path, and what each way the helper can fail shows. The controller
// comes back by itself when the helper did nothing, so the run still passes.
TEST_F(UpdateFailureTest, DisableWaitPnPRunsDevconAndFindsTheControllerAgain) {
    using Outcome = platform::ProcessResult::Outcome;
    struct Case {
        const char* name;
        bool devconPresent;
        const char* instance;  // part of the device path, before "hid#"
        Outcome outcome;
        int exitCode;
        std::vector<std::string> removeArguments;
        const char* box;  // shown after each of the two runs; nullptr: none
    };
    const Case cases[] = {
        {"devcon present", true, "", Outcome::Exited, 0, {"remove", "*VID_20AC*"}, nullptr},
        {"devcon missing", false, "", Outcome::Exited, 0, {}, nullptr},
        // The first '&' comes before "HID#": the id is empty and the
        // argument matches every device, as the path tells it to.
        {"& before HID#", true, "a&b", Outcome::Exited, 0, {"remove", "**"}, nullptr},
        {"devcon fails", true, "", Outcome::Exited, 2, {"remove", "*VID_20AC*"}, "devcon Fail!"},
        {"devcon not found", true, "", Outcome::FileNotFound, 0, {"remove", "*VID_20AC*"}, "devcon.exe not found!"},
        {"devcon cannot start", true, "", Outcome::StartFailed, 0, {"remove", "*VID_20AC*"},
         "devcon_Cal test Error!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string devconFile = platform::ProgramFileName("devcon");
        std::filesystem::remove(folder_ / devconFile);
        if (c.devconPresent) std::ofstream(folder_ / devconFile) << "";
        sim::SimController* controller = nullptr;
        FakeDevcon devcon(controller);
        devcon.outcome = c.outcome;
        devcon.exitCode = c.exitCode;
        RunOptions options;
        options.runner = &devcon;
        options.extraArguments = {"-dwp1"};
        options.instance = c.instance;
        auto run = Prepare("6800", ".68p", options);
        controller = run->controller;
        EXPECT_EQ(overta::testing::RunToQuit(run->loop), 1) << run->page->UpdateLog();
        if (c.devconPresent) {
            ASSERT_EQ(devcon.calls.size(), 2u);
            EXPECT_EQ(devcon.calls[0].first, folder_.string() + "/" + devconFile);
            EXPECT_EQ(devcon.calls[0].second, c.removeArguments);
            EXPECT_EQ(devcon.calls[1].second, (std::vector<std::string>{"rescan"}));
        } else {
            EXPECT_TRUE(devcon.calls.empty());
        }
        std::vector<std::string> expectedBoxes;
        if (c.box) expectedBoxes = {c.box, c.box};
        EXPECT_EQ(run->BoxTexts(), expectedBoxes);
        for (const auto& box : run->boxes.Shown()) {
            EXPECT_EQ(box.owner, nullptr);
            EXPECT_EQ(box.caption, c.outcome == Outcome::Exited ? "Update" : "Error");
            EXPECT_EQ(box.icon, platform::BoxIcon::Error);
        }
        EXPECT_EQ(*controller->RunningIdentity(), run->image.identity);
    }
}

}  // namespace
}  // namespace overta::page::testing

namespace overta::page::testing {
namespace {

// A start that finds no controller begins no run, with AutoRun as without:
// the page shows " - No Link" with Go! disabled, and the device watch keeps
// looking. When the unit answers, the watch shows it and enables Go! for the
// image the switches named; nothing reaches the controller until the
// operator's Go!, which then runs the update to its end.
TEST_F(UpdateFailureTest, AStartWithoutAControllerWaitsForGo) {
    platform::VirtualTimeMessageLoop loop;
    platform::ScriptedMessageBoxes boxes(loop);
    platform::CaptureDebugOutput debug;
    device::InProcessBridge bridge([&loop] { return loop.ElapsedMs(); });
    const sim::SimProfile profile = sim::ProfileByName("6800");
    auto& controller = bridge.AddController(profile);
    const auto built = WriteImage("late.68p", ".68p", profile);
    const auto record = controller.UpdateRecord();
    controller.Unplug();
    CUpdatePage page(PageServices{loop, boxes, debug, bridge, fileDialog_, processRunner_, pausePrompt_,
                                  folder_.string() + "/", TargetSwitches("late.68p", built.identity)});
    ASSERT_TRUE(page.OnInitDialog());
    ASSERT_EQ(page.Settings().AutoRun, 1);
    const auto linked = [&page] { return !page.View().Title().ends_with(" - No Link"); };
    EXPECT_FALSE(linked());
    EXPECT_FALSE(page.View().IsEnabled(kIdcGo));

    EXPECT_EQ(loop.RunAtMost(10000), std::nullopt) << page.UpdateLog();
    controller.Plug();
    EXPECT_EQ(loop.RunAtMost(120000), std::nullopt) << "a run began by itself\n" << page.UpdateLog();
    EXPECT_TRUE(linked()) << page.View().Title();
    EXPECT_EQ(page.View().Text(kIdcModel), page.Info().modelName);
    EXPECT_NE(page.Info().modelName, " Unknown ");
    EXPECT_EQ(page.StatusText(), "Device installed.\r\n");
    EXPECT_TRUE(page.View().IsEnabled(kIdcGo));
    EXPECT_FALSE(page.ImageLoaded());
    EXPECT_EQ(ControllerChangingCalls(controller), 0u);
    EXPECT_EQ(controller.UpdateRecord(), record);
    EXPECT_FALSE(std::filesystem::exists(folder_ / "TS_Log.txt"));

    page.OnMessage(kWmCommand, kIdcGo, 0);
    EXPECT_EQ(loop.RunAtMost(300000), std::optional<int>(1)) << page.UpdateLog();
    EXPECT_EQ(*controller.RunningIdentity(), built.identity);
    EXPECT_NE(ReadFile("TS_Log.txt").find("Result: Pass"), std::string::npos);
    loop.Forget(page);
}

// A controller that leaves the bus between two steps after the download
// (here in the middle of the front end's calibration) is waited for as for a
// retry: back within the wait, the run goes on to its end; gone for good,
// the wait times out and the run fails, instead of waiting for ever.
TEST_F(UpdateFailureTest, AControllerLostBetweenTheStepsIsWaitedForWithATimeOut) {
    struct Case {
        std::optional<std::uint64_t> returnAfterMs;
        int exitCode;
    };
    for (const Case c : {Case{std::uint64_t{5000}, 1}, Case{std::nullopt, 0}}) {
        SCOPED_TRACE(c.exitCode);
        auto run = Prepare("6810", ".681p");
        run->controller->InjectFault(
            MakeFault(sim::Fault::Kind::VanishAt, sim::Operation::KV8350TriggerScan, 1, c.returnAfterMs));
        EXPECT_EQ(run->loop.RunAtMost(900000), std::optional<int>(c.exitCode)) << run->page->UpdateLog();
        const std::string simple = ReadFile("TS_Log.txt");
        if (c.exitCode == 1) {
            EXPECT_EQ(*run->controller->RunningIdentity(), run->image.identity);
            EXPECT_NE(simple.find("Result: Pass"), std::string::npos);
        } else {
            EXPECT_TRUE(run->LogHas("[oVertaUpdate] Wait Download PnP timeout!\r\nPlease try again.\r\n"));
            EXPECT_NE(simple.find("Result: Fail"), std::string::npos);
            EXPECT_TRUE(run->page->ResultFailed());
        }
    }
}

}  // namespace
}  // namespace overta::page::testing
