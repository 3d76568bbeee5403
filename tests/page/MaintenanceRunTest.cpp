// Whole updates on virtual time, seen from what they leave behind: the
// maintenance after the download (parameter and auto-calibration resets,
// barcode restore, register check) and the result files, each asserted on
// the controller's memory, the update log, the debugger lines and the files.
#include "UpdateRunFixture.h"

#include "tests/workflow/ControllerTables.h"
#include "tests/workflow/SimFault.h"
#include "updater/workflow/RegisterFile.h"
#include "updater/workflow/ResultFiles.h"
#include "updater/workflow/UpdateRecord.h"
#include "tests/support/LoopRun.h"

#include <nlohmann/json.hpp>

#include <array>
#include <cctype>
#include <cstdio>

namespace overta::page::testing {
namespace {

using workflow::test::MakeFault;

// The result files quote the targets in capitals; folded here with the
// standard library, not the tool's own helper.
std::string Upper(std::string text) {
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

// The target texts of a run as the result file quotes them.
struct Target {
    std::string model, version, crc, parameterCrc, parameterVersion;
};
Target TargetOf(const CUpdatePage& page) {
    const auto& s = page.Settings();
    return {Upper(s.TargetModel1), Upper(s.TargetVersion1), Upper(s.TargetCRC1), Upper(s.TargetParameterCRC1),
            Upper(s.TargetParameterVersion1)};
}

std::string ShortSummary(const Target& t, const char* verdict) {
    return "Model: " + t.model + ", FW Version: " + t.version + ", CRC: " + t.crc + " " + verdict + "\r\n";
}

// The final step's lines for a run whose identity check passed.
std::string FinalLines(const Target& t, const std::string& reportModeLine, const std::string& checkRegLine = "") {
    return reportModeLine + checkRegLine + "Check Model / Version / CRC\r\nModel: " + t.model +
           " Pass\r\nFW Version: " + t.version + " Pass\r\nCRC: " + t.crc +
           " Pass\r\n[oVertaUpdate] FW Update Finish\r\noVertaAutoUpdate Result: PASS!";
}

bool EndsWith(const std::string& text, const std::string& tail) {
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

std::string Bytes(const workflow::RegisterFile& file) {
    const auto bytes = workflow::EncodeRegisterFile(file);
    return std::string(bytes.begin(), bytes.end());
}

using BarcodeBlock = std::array<std::uint8_t, device::kBarcodeBlockBytes>;

// Lays a whole 64-byte block into the controller, the four bytes the library
// cannot write included.
void SetBarcodeBlock(sim::SimController& controller, const BarcodeBlock& block) {
    nlohmann::json state = controller.SaveState();
    std::string hex;
    for (std::uint8_t b : block) {
        char pair[3];
        std::snprintf(pair, sizeof pair, "%02x", b);
        hex += pair;
    }
    state["barcode"] = hex;
    ASSERT_TRUE(controller.LoadState(state));
}

BarcodeBlock Block(const std::string& text, std::array<std::uint8_t, 4> tail) {
    BarcodeBlock block{};
    std::copy(text.begin(), text.end(), block.begin());
    std::copy(tail.begin(), tail.end(), block.begin() + 60);
    return block;
}

class MaintenanceRunTest : public UpdateRunFixture {
protected:
    static constexpr const char* kReferenceName = "line3.chk";

    // A 6800 update whose final step checks the registers against the
    // reference file.
    std::unique_ptr<RunHarness> PrepareRegisterCheck() {
        auto run = Prepare("6800", ".68p");
        run->page->Settings().CheckReg = 1;
        run->page->Settings().Reg = kReferenceName;
        std::filesystem::remove(folder_ / kReferenceName);
        return run;
    }
    void WriteReference(const workflow::RegisterFile& reference) {
        std::ofstream(folder_ / kReferenceName, std::ios::binary) << Bytes(reference);
    }
};

// --- parameter and auto-calibration resets ---

TEST_F(MaintenanceRunTest, ParameterAndAutoCalibrationResetsAfterTheDownload) {
    struct Case {
        const char* profile;
        const char* extension;
        int resetAutoCalibration;
        bool parameterReset;  // type 4 only
    };
    const Case cases[] = {{"6100", ".ovtp", 1, true}, {"6100", ".ovtp", 0, true}, {"6600", ".66p", 1, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.profile) + " ResetAutoCalibration=" + std::to_string(c.resetAutoCalibration));
        auto run = Prepare(c.profile, c.extension);
        auto& controller = *run->controller;
        run->page->Settings().ResetAutoCalibration = c.resetAutoCalibration;
        // A tuned parameter table that the controller accepts as valid.
        const workflow::RegisterFile factory = workflow::test::ControllerTables(controller);
        std::uint16_t sum = kTableCheckSeed;
        for (int i = 64; i <= 254; ++i) {
            controller.DevWriteParameter(i, static_cast<std::uint16_t>(0x0300 + i));
            sum = static_cast<std::uint16_t>(sum + 0x0300 + i);
        }
        controller.DevWriteParameter(kTableCheckIndex, sum);
        const workflow::RegisterFile tuned = workflow::test::ControllerTables(controller);

        EXPECT_EQ(overta::testing::RunToQuit(run->loop), 1) << run->page->UpdateLog();

        // The controller: a parameter reset makes the firmware reset fall back
        // to the factory table; without one the tuned table stays.
        const workflow::RegisterFile after = workflow::test::ControllerTables(controller);
        EXPECT_EQ(after.parameters, c.parameterReset ? factory.parameters : tuned.parameters);
        EXPECT_EQ(after.checkWords, c.parameterReset ? factory.checkWords : tuned.checkWords);
        EXPECT_EQ(after.frequencies, factory.frequencies);
        EXPECT_EQ(controller.CallCount(sim::Operation::DevWriteParameter), c.parameterReset ? 193u : 192u)
            << "the tuning plus the one check word of the reset";
        EXPECT_EQ(controller.CallCount(sim::Operation::DevResetAutoCalibration),
                  static_cast<std::uint32_t>(c.resetAutoCalibration));
        EXPECT_EQ(controller.CallCount(sim::Operation::ResetDevFirmware), 1u);
        EXPECT_EQ(controller.ReportMode(), 4);
        EXPECT_EQ(controller.UpdateRecord(), (std::array<std::uint8_t, sim::kUpdateRecordSize>{}))
            << "these families keep no update record";

        // The log from the reset step to the end, line by line.
        const Target target = TargetOf(*run->page);
        // (These controllers come back in their application: no MCU reset.)
        const std::string tail = "[oVertaUpdate] Reset Controller.\r\n"
                                 "[oVertaUpdate] Reset parameters\r\n[oVertaUpdate] Reset parameters success\r\n"
                                 "[oVertaUpdate] Firmware Update Success!\r\n" +
                                 FinalLines(target, "[oVertaUpdate] Set report mode: 0x04\r\n");
        const std::string& log = run->page->UpdateLog();
        EXPECT_TRUE(EndsWith(log, tail)) << log;
        EXPECT_TRUE(run->boxes.Shown().empty()) << "AutoRun keeps the reset box away";
        EXPECT_EQ(run->page->StatusText(), "Firmware Update Success!");

        EXPECT_EQ(ReadFile("FW_UpdateResult.txt"), ShortSummary(target, "Pass") + log);
        EXPECT_EQ(ReadFile("TS_Log.txt"), "FW Version: " + Upper(run->image.identity.version) + "\r\nResult: Pass");
    }
}

// The report mode after an update: every system version from 6.1 on is
// touch-capable, a later major version too (10.0 is no older than 6.1, though
// its minor number is 0); 5.2 and 6.0 are not. Each family's branch is shown
// by its report mode or, for the analog front end, by the boxes of its
// working-mode switch when the controller refuses it.
TEST_F(MaintenanceRunTest, TheReportModeFollowsTheSystemVersion) {
    struct Version {
        unsigned major, minor;
        bool touch;
    };
    const Version versions[] = {{5, 2, false}, {6, 0, false}, {6, 1, true}, {6, 3, true}, {10, 0, true}};
    struct Family {
        const char* profile;
        const char* extension;
        int touchMode;  // the report mode on a touch-capable system; 0x01 otherwise
    };
    const Family families[] = {{"6100", ".ovtp", 4}, {"6800", ".68p", 6}};

    // How many working-mode switches a clean analog front-end run makes
    // after its start: the final step's two are the last.
    std::uint32_t workingModeCalls = 0;
    {
        auto run = Prepare("6810", ".681p");
        const std::uint32_t atStart = run->controller->CallCount(sim::Operation::KV8350SetWorkingMode);
        ASSERT_EQ(run->loop.Run(), 1) << run->page->UpdateLog();
        workingModeCalls = run->controller->CallCount(sim::Operation::KV8350SetWorkingMode) - atStart;
        ASSERT_GE(workingModeCalls, 2u);
    }

    for (const Version& v : versions) {
        SCOPED_TRACE(std::to_string(v.major) + "." + std::to_string(v.minor));
        UpdateRunFixture::RunOptions options;
        options.systemVersion = {v.major, v.minor};
        for (const Family& f : families) {
            SCOPED_TRACE(f.profile);
            auto run = Prepare(f.profile, f.extension, options);
            EXPECT_EQ(run->loop.Run(), 1) << run->page->UpdateLog();
            const int mode = v.touch ? f.touchMode : 1;
            EXPECT_EQ(run->controller->ReportMode(), mode);
            char line[64];
            std::snprintf(line, sizeof line, "[oVertaUpdate] Set report mode: 0x%02X\r\n", mode);
            EXPECT_EQ(run->LogCount("Set report mode"), 1u) << run->page->UpdateLog();
            EXPECT_TRUE(run->LogHas(line)) << run->page->UpdateLog();
        }

        auto run = Prepare("6810", ".681p", options);
        run->controller->InjectFault(
            MakeFault(sim::Fault::Kind::FailFrom, sim::Operation::KV8350SetWorkingMode, workingModeCalls - 1));
        EXPECT_EQ(run->loop.Run(), 1) << run->page->UpdateLog();
        const std::string branch = v.touch ? "-2" : "-3";
        // (The uniformity tool's boxes come first: no tool in the folder.)
        std::vector<std::string> workingModeBoxes;
        for (const std::string& text : run->BoxTexts())
            if (text.rfind("KV8350SetWorkingMode", 0) == 0) workingModeBoxes.push_back(text);
        EXPECT_EQ(workingModeBoxes, (std::vector<std::string>{"KV8350SetWorkingMode PASSTHROUGH" + branch + " FAIL!!",
                                                             "KV8350SetWorkingMode NORMAL" + branch + " FAIL!!"}));
        EXPECT_FALSE(run->LogHas("Set report mode")) << run->page->UpdateLog();
        EXPECT_TRUE(run->LogHas("[oVertaUpdate] Set to normal mode\r\n"));
    }
}

TEST_F(MaintenanceRunTest, AFailedResetFailsTheStepAndAfterTheRetryTheRun) {
    struct Case {
        const char* profile;
        const char* extension;
        sim::Operation failing;
        std::string lines;  // what the reset step logs between its first and last line
    };
    const Case cases[] = {
        {"6100", ".ovtp", sim::Operation::DevReadParameter,
         "[oVertaUpdate] Get controller status Fail!\r\nReset parameters Fail!\r\n"},
        {"6100", ".ovtp", sim::Operation::DevWriteParameter,
         "[oVertaUpdate] Set controller status Fail!\r\nReset parameters Fail!\r\n"},
        {"6100", ".ovtp", sim::Operation::DevResetAutoCalibration,
         "[oVertaUpdate] Hardware Calibration Fail!\r\nReset DS Fail!\r\n"},
        {"6600", ".66p", sim::Operation::DevResetAutoCalibration,
         "[oVertaUpdate] Hardware Calibration Fail!\r\n[oVertaUpdate] Reset DS Fail!\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.profile) + " " + std::string(sim::OperationName(c.failing)));
        auto run = Prepare(c.profile, c.extension);
        run->controller->InjectFault(MakeFault(sim::Fault::Kind::FailAlways, c.failing));
        EXPECT_EQ(overta::testing::RunToQuit(run->loop), 0);

        const std::string step = "[oVertaUpdate] Reset parameters\r\n" + c.lines +
                                 "[oVertaUpdate] Reset parameters success\r\n"
                                 "[oVertaUpdate] Firmware Update Error!\r\n";
        EXPECT_EQ(run->LogCount(step), 2u) << run->page->UpdateLog();
        EXPECT_EQ(run->LogCount("[oVertaUpdate] Update Error, Wait Retry!\r\n\r\n"), 1u);
        EXPECT_TRUE(EndsWith(run->page->UpdateLog(), step + "oVertaAutoUpdate Result: FAIL!"));
        EXPECT_TRUE(run->boxes.Shown().empty()) << "AutoRetry and AutoRun keep the boxes away";
        EXPECT_EQ(run->controller->CallCount(sim::Operation::ResetDevFirmware), 0u)
            << "no firmware reset after a failed parameter reset";
        EXPECT_TRUE(run->page->ResultFailed());
        EXPECT_TRUE(EndsWith(ReadFile("TS_Log.txt"), "\r\nResult: Fail\r\n"));
        // The controller runs the new firmware, but the run failed: the
        // summary line must not tell the line station otherwise.
        EXPECT_EQ(ReadFile("FW_UpdateResult.txt"), ShortSummary(TargetOf(*run->page), "Fail") + run->page->UpdateLog());
    }
}

// The DAC calibration and the firmware reset of the reset step: a refusal
// shows its box whatever AutoRetry says and fails the step; a loop test on
// its last retry halts there instead, leaving the box as the last word.
TEST_F(MaintenanceRunTest, AFailedDacCalibrationOrFirmwareResetFailsOrHaltsTheStep) {
    struct Case {
        sim::Operation failing;
        int loopTest;
        const char* line;
        const char* box;
        const char* status;
    };
    const char* dacBox = "DAC Calibration Fail!\r\nPlease try again.";
    const char* resetBox = "Reset parameters Fail!\r\nPlease try again.";
    const Case cases[] = {
        {sim::Operation::DevResetDAC, 0, "[oVertaUpdate] Reset DAC Fail!\r\n", dacBox, nullptr},
        {sim::Operation::DevResetDAC, 1, "[oVertaUpdate] Reset DAC Fail!\r\n", dacBox, "Reset parameters..."},
        {sim::Operation::ResetDevFirmware, 0, "[oVertaUpdate] Reset DevFirmware Fail!\r\n", resetBox, nullptr},
        {sim::Operation::ResetDevFirmware, 1, "[oVertaUpdate] Reset DevFirmware Fail!\r\n", resetBox,
         "Reset Controller Fail!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(sim::OperationName(c.failing)) + " LoopTest=" + std::to_string(c.loopTest));
        auto run = Prepare("6800", ".68p");
        run->page->Settings().RunDACAfterUpdateDone = 1;
        run->page->Settings().LoopTest = c.loopTest;
        run->page->Settings().RetryCnt = 1;
        run->controller->InjectFault(MakeFault(sim::Fault::Kind::FailAlways, c.failing));
        const std::string failedStep = std::string("[oVertaUpdate] Reset parameters\r\n") + c.line +
                                       "[oVertaUpdate] Reset parameters success\r\n"
                                       "[oVertaUpdate] Firmware Update Error!\r\n";
        if (c.loopTest == 0) {
            EXPECT_EQ(run->loop.Run(), 0) << run->page->UpdateLog();
            EXPECT_EQ(run->LogCount(failedStep), 2u) << run->page->UpdateLog();
            EXPECT_EQ(run->BoxTexts(), (std::vector<std::string>{c.box, c.box}));
            EXPECT_TRUE(run->page->ResultFailed());
            EXPECT_TRUE(EndsWith(run->page->UpdateLog(), failedStep + "oVertaAutoUpdate Result: FAIL!"));
        } else {
            // LoopTest with RetryCnt 1: the step stops at its box, nothing
            // is retried and nothing is written.
            run->RunUntil([&] { return !run->boxes.Shown().empty(); });
            run->loop.RunFor(70000);
            EXPECT_EQ(run->BoxTexts(), (std::vector<std::string>{c.box}));
            EXPECT_EQ(run->LogCount(c.line), 1u);
            EXPECT_FALSE(run->LogHas("Firmware Update Error!")) << run->page->UpdateLog();
            EXPECT_FALSE(run->LogHas("Wait Retry")) << run->page->UpdateLog();
            EXPECT_EQ(run->page->StatusText(), c.status);
            EXPECT_FALSE(run->page->ResultFailed());
        }
        if (c.failing == sim::Operation::DevResetDAC) {
            EXPECT_EQ(run->controller->CallCount(sim::Operation::ResetDevFirmware), 0u)
                << "no firmware reset after a failed DAC calibration";
        }
    }
}

// --- barcode ---

// BackupBarcodeInfo is not among the settings the page starts with (only a
// later settings load turns it on), so the tests read the block the way the
// start does when it is on, or leave it unread as a start without it does.
TEST_F(MaintenanceRunTest, OnlyABarcodeReadAtStartIsWrittenBackAndNeverItsLastFourBytes) {
    enum class Read { AtStart, Failed, NotRun };
    struct Case {
        const char* name;
        const char* profile;
        const char* extension;
        Read read;
        bool saveFails;
        const char* box;           // nullptr: none
        bool restored;             // the block read is back in the controller
        bool skipLine;             // the debug line of a restore without a read
    };
    const Case cases[] = {
        {"read at start", "6800", ".68p", Read::AtStart, false, nullptr, true, false},
        {"read failed", "6800", ".68p", Read::Failed, false, "Device not support Get Barcode Info!", false, true},
        {"read did not run", "6800", ".68p", Read::NotRun, false, nullptr, false, true},
        {"save refused", "6800", ".68p", Read::AtStart, true, "Device not support Save Barcode Info!", false, false},
        {"not a barcode family", "6100", ".ovtp", Read::NotRun, false, nullptr, false, false},
    };
    const BarcodeBlock original = Block("SN6800-line3-0042", {0xB0, 0xB1, 0xB2, 0xB3});
    // What the controller holds by the end of the update: its barcode lost,
    // and bytes 60..63 changed by the controller itself.
    const BarcodeBlock lost = Block("", {0xC0, 0xC1, 0xC2, 0xC3});
    BarcodeBlock restored = lost;
    std::copy_n(original.begin(), 60, restored.begin());
    const std::string skipLine = "[oVertaUpdate] Barcode Info was not read at start, not restored.\r\n";

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto run = Prepare(c.profile, c.extension);
        auto& controller = *run->controller;
        SetBarcodeBlock(controller, original);
        run->page->Settings().BackupBarcodeInfo = 1;
        if (c.read == Read::Failed)
            controller.InjectFault(MakeFault(sim::Fault::Kind::FailNext, sim::Operation::DevGetBarcodeInfo, 1));
        if (c.read != Read::NotRun) run->page->ReadBarcodeInfo();
        EXPECT_EQ(run->page->BarcodeText(), c.read == Read::AtStart ? "SN6800-LINE3-0042" : "");
        SetBarcodeBlock(controller, lost);
        if (c.saveFails) controller.InjectFault(MakeFault(sim::Fault::Kind::FailAlways, sim::Operation::DevSaveBarcodeInfo));

        EXPECT_EQ(overta::testing::RunToQuit(run->loop), 1) << "the update passes whatever the barcode does";
        EXPECT_EQ(controller.Barcode(), c.restored ? restored : lost);
        EXPECT_EQ(controller.CallCount(sim::Operation::DevSaveBarcodeInfo),
                  c.read == Read::AtStart ? 1u : 0u);
        EXPECT_EQ(run->DebugHas(skipLine), c.skipLine);
        if (c.box) {
            ASSERT_EQ(run->boxes.Shown().size(), 1u);
            EXPECT_EQ(run->boxes.Shown()[0].text, c.box);
            EXPECT_EQ(run->boxes.Shown()[0].caption, "oVertaAutoUpdate");
            EXPECT_EQ(run->boxes.Shown()[0].owner, nullptr);
        } else {
            EXPECT_TRUE(run->boxes.Shown().empty());
        }
        EXPECT_TRUE(EndsWith(run->page->UpdateLog(), "[oVertaUpdate] FW Update Finish\r\noVertaAutoUpdate Result: PASS!"));
        EXPECT_TRUE(EndsWith(ReadFile("TS_Log.txt"), "\r\nResult: Pass"));
    }
}

// --- register check ---

// The debugger lines of the register check: after "Check FW Register." up to
// the next step of the final step.
std::vector<std::string> CheckLines(const RunHarness& run) {
    const auto lines = run.debug.Lines();
    auto from = std::find(lines.begin(), lines.end(), "[oVertaUpdate] Check FW Register.\r\n");
    if (from == lines.end()) return {};
    const auto to = std::find(from, lines.end(), "[oVertaUpdate] Check Download Result.\r\n");
    return std::vector<std::string>(from + 1, to);
}

std::vector<std::string> RegisterLogs(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind("REGLOG-", 0) == 0) names.push_back(name);
    }
    return names;
}

TEST_F(MaintenanceRunTest, RegisterCheckAgainstReferenceFilesEndsWithTheFilesAndMemoryItShould) {
    enum class Reference { Matches, ParameterTableDiffers, FrequencyTableDiffers, OnlyCheckWordsDiffer, Missing };
    struct Case {
        const char* name;
        Reference reference;
        std::vector<std::string> checkLines;
    };
    const std::string paramCrc = "[oVertaUpdate] ParamCRC Fail!\r\n", freqCrc = "[oVertaUpdate] FreqCRC Fail!\r\n",
                      fail = "[oVertaUpdate] Compare KVC6600 FW Param FAIL !\r\n",
                      logged = "[oVertaUpdate] Write NG File Complete !\r\n";
    const Case cases[] = {
        {"matches", Reference::Matches, {"[oVertaUpdate] Compare KVC6600 FW Param PASS !\r\n"}},
        {"parameter table differs", Reference::ParameterTableDiffers, {paramCrc, fail, logged}},
        {"frequency table differs", Reference::FrequencyTableDiffers, {freqCrc, fail, logged}},
        {"only the check words differ", Reference::OnlyCheckWordsDiffer, {paramCrc, freqCrc, fail, logged}},
        {"missing", Reference::Missing, {"[oVertaUpdate] Compare File Not Found !\r\n"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const auto& name : RegisterLogs(folder_)) std::filesystem::remove(folder_ / name);
        auto run = PrepareRegisterCheck();
        auto& controller = *run->controller;

        const workflow::RegisterFile before = workflow::test::ControllerTables(controller);
        workflow::RegisterFile reference = before;
        switch (c.reference) {
            case Reference::ParameterTableDiffers:
                reference.parameters.words[10] ^= 0x0101;
                reference.checkWords.parameter = reference.parameters.CheckWord();
                break;
            case Reference::FrequencyTableDiffers:
                reference.frequencies.words[254] += 7;
                reference.checkWords.frequency = reference.frequencies.CheckWord();
                break;
            case Reference::OnlyCheckWordsDiffer:
                reference.checkWords.parameter ^= 0x8000;
                reference.checkWords.frequency ^= 0x0001;
                break;
            default: break;
        }
        if (c.reference != Reference::Missing) WriteReference(reference);

        EXPECT_EQ(overta::testing::RunToQuit(run->loop), 1) << run->page->UpdateLog();
        EXPECT_EQ(CheckLines(*run), c.checkLines);

        // The controller: only the differing table is rewritten, with a
        // check word of 0xAA55 plus its words.
        const bool parameters = c.reference == Reference::ParameterTableDiffers;
        const bool frequencies = c.reference == Reference::FrequencyTableDiffers;
        const workflow::RegisterFile after = workflow::test::ControllerTables(controller);
        EXPECT_EQ(after.parameters, parameters ? reference.parameters : before.parameters);
        EXPECT_EQ(after.frequencies, frequencies ? reference.frequencies : before.frequencies);
        EXPECT_EQ(after.checkWords.parameter, parameters ? reference.checkWords.parameter : before.checkWords.parameter);
        EXPECT_EQ(after.checkWords.frequency, frequencies ? reference.checkWords.frequency : before.checkWords.frequency);
        EXPECT_EQ(controller.CallCount(sim::Operation::DevWriteParameter), parameters ? 192u : 0u);
        EXPECT_EQ(controller.CallCount(sim::Operation::DevWriteTableWord), frequencies ? 256u : 0u);
        const bool differs = c.reference != Reference::Matches && c.reference != Reference::Missing;
        EXPECT_EQ(controller.CallCount(sim::Operation::ResetDevFirmware), differs ? 2u : 1u)
            << "the reset step's, and the register check's after a difference";

        // The register log: the controller as read, the reference's check words.
        const auto logs = RegisterLogs(folder_);
        if (differs) {
            ASSERT_EQ(logs.size(), 1u);
            EXPECT_EQ(logs[0].size(), std::string("REGLOG-hhmmss.chk").size());
            EXPECT_EQ(ReadFile(logs[0]), Bytes({before.parameters, before.frequencies, reference.checkWords}));
        } else {
            EXPECT_TRUE(logs.empty());
        }

        const Target target = TargetOf(*run->page);
        const std::string& log = run->page->UpdateLog();
        EXPECT_TRUE(EndsWith(log, FinalLines(target, "[oVertaUpdate] Set report mode: 0x06\r\n", "Check Reg OK!\r\n")))
            << log;
        EXPECT_EQ(ReadFile("FW_UpdateResult.txt"), ShortSummary(target, "Pass") + log);
        EXPECT_EQ(ReadFile("TS_Log.txt"), "FW Version: " + Upper(run->image.identity.version) + "\r\nResult: Pass");
        const auto record = workflow::DecodeUpdateRecord(controller.UpdateRecord());
        ASSERT_TRUE(record);
        EXPECT_EQ(record->status, 1) << "status byte: success";
    }
}

TEST_F(MaintenanceRunTest, ARepairTheControllerRefusesHaltsTheRunWithAFailedResult) {
    auto run = PrepareRegisterCheck();
    auto& controller = *run->controller;
    const workflow::RegisterFile before = workflow::test::ControllerTables(controller);
    workflow::RegisterFile reference = before;
    reference.parameters.words[0] ^= 0x00FF;
    reference.checkWords.parameter = reference.parameters.CheckWord();
    WriteReference(reference);
    // Nothing before the register check writes a parameter word on this
    // family: the first word of the repair is lost, so the firmware falls
    // back to its factory table at the reset.
    controller.InjectFault(MakeFault(sim::Fault::Kind::FailNext, sim::Operation::DevWriteParameter, 1));

    run->RunUntil([&] { return !run->boxes.Shown().empty(); });
    run->loop.RunFor(10000);
    ASSERT_EQ(run->boxes.Shown().size(), 1u);
    EXPECT_EQ(run->boxes.Shown()[0].text, "Update Param Fail!\r\nPlease try again.");
    EXPECT_EQ(run->boxes.Shown()[0].caption, "Error!");
    EXPECT_EQ(run->boxes.Shown()[0].icon, platform::BoxIcon::Error);
    EXPECT_EQ(CheckLines(*run), (std::vector<std::string>{"[oVertaUpdate] ParamCRC Fail!\r\n",
                                                          "[oVertaUpdate] Compare KVC6600 FW Param FAIL !\r\n",
                                                          "[oVertaUpdate] Write NG File Complete !\r\n",
                                                          "[oVertaUpdate] Update Param1 Fail!\r\n"}));
    // The run halts; a line station still reads this unit's Fail, never an
    // earlier unit's Pass. The update record still says "in progress".
    EXPECT_FALSE(run->LogHas("Check Reg OK!"));
    EXPECT_FALSE(run->LogHas("oVertaAutoUpdate Result:"));
    EXPECT_EQ(ReadFile("FW_UpdateResult.txt"),
              ShortSummary(TargetOf(*run->page), "Fail") + run->page->UpdateLog());
    EXPECT_EQ(ReadFile("TS_Log.txt"), "FW Version: " + Upper(run->image.identity.version) + "\r\nResult: Fail\r\n");
    EXPECT_EQ(RegisterLogs(folder_).size(), 1u);
    const auto record = workflow::DecodeUpdateRecord(controller.UpdateRecord());
    ASSERT_TRUE(record);
    EXPECT_EQ(record->status, 0xFF) << "status byte: update in progress";
    EXPECT_EQ(workflow::test::ControllerTables(controller).parameters, before.parameters) << "the factory table is back";
}

// A run that ends in the final comparison's difference (exit 0) replaces
// whatever verdict the folder held with this run's Fail; the log says what
// differed.
TEST_F(MaintenanceRunTest, AFinalComparisonDifferenceWritesAFailOverAnEarlierPass) {
    for (const char* profile : {"6800", "6810"}) {
        SCOPED_TRACE(profile);
        std::ofstream(folder_ / "FW_UpdateResult.txt", std::ios::binary) << "Model: X, FW Version: 1, CRC: 2 Pass\r\n";
        std::ofstream(folder_ / "TS_Log.txt", std::ios::binary) << "FW Version: 1\r\nResult: Pass";
        auto run = Prepare(profile, std::string(profile) == "6800" ? ".68p" : ".681p");
        run->page->Settings().TargetVersion1 = "9.99";
        EXPECT_EQ(run->loop.Run(), 0) << run->page->UpdateLog();
        const std::string& log = run->page->UpdateLog();
        EXPECT_NE(log.find("Version: 9.99, CRC: "), std::string::npos) << log;
        EXPECT_NE(log.find("is different with Target Firmware!"), std::string::npos) << log;

        const std::string result = ReadFile("FW_UpdateResult.txt");
        const std::string summary = result.substr(0, result.find("\r\n") + 2);
        EXPECT_NE(summary.find("FW Version: 9.99, CRC: "), std::string::npos) << summary;
        EXPECT_TRUE(EndsWith(summary, " Fail\r\n")) << summary;
        EXPECT_EQ(result.substr(summary.size()), log);
        EXPECT_EQ(ReadFile("TS_Log.txt"),
                  "FW Version: " + Upper(run->image.identity.version) + "\r\nResult: Fail\r\n");
        EXPECT_TRUE(run->page->ResultFailed());
    }
}

// --- result files across runs of one program instance ---

TEST_F(MaintenanceRunTest, ASecondRunOfOneInstanceCarriesTheFirstRunsLogAndItsFailure) {
    auto run = Prepare("6800", ".68p");
    auto& controller = *run->controller;
    run->page->Settings().AutoExit = 0;  // the instance stays for a second run
    const Target target = TargetOf(*run->page);

    // First run: every download fails, the retry too.
    controller.InjectFault(MakeFault(sim::Fault::Kind::FailAlways, sim::Operation::DevIAPWriteBlock));
    run->RunUntil([&] { return run->page->ResultFailed(); });
    ASSERT_TRUE(run->page->ResultFailed());
    const std::string firstLog = run->page->UpdateLog();
    ASSERT_TRUE(EndsWith(firstLog, "oVertaAutoUpdate Result: FAIL!"));
    std::array<char, device::kDevTextBufferSize> loaderVersion{};
    controller.GetDevVersionName(loaderVersion);
    // The controller waits in its loader: its texts are not the target's.
    EXPECT_EQ(ReadFile("FW_UpdateResult.txt"), ShortSummary(target, "Fail") + firstLog);
    EXPECT_EQ(ReadFile("TS_Log.txt"), "FW Version: " + Upper(loaderVersion.data()) + "\r\nResult: Fail\r\n");

    // Second run on the same page: "Go!".
    controller.ClearFaults();
    run->page->OnMessage(kWmCommand, kIdcGo, 0);
    run->RunUntil([&] { return EndsWith(run->page->UpdateLog(), "oVertaAutoUpdate Result: PASS!"); });
    const std::string& log = run->page->UpdateLog();
    ASSERT_TRUE(EndsWith(log, "oVertaAutoUpdate Result: PASS!")) << log;
    EXPECT_EQ(log.substr(0, firstLog.size()), firstLog);
    EXPECT_EQ(log.substr(firstLog.size(), 28), "[oVertaUpdate] Load Image.\r\n")
        << "the second run's first line follows the first run's result line directly";
    EXPECT_EQ(ReadFile("FW_UpdateResult.txt"), ShortSummary(target, "Pass") + log);
    EXPECT_EQ(ReadFile("TS_Log.txt"), "FW Version: " + Upper(run->image.identity.version) + "\r\nResult: Fail\r\n")
        << "a failure stays until the program starts again";
    EXPECT_TRUE(run->page->ResultFailed());
    ASSERT_FALSE(run->boxes.Shown().empty());
    EXPECT_EQ(run->boxes.Shown().back().text, "Firmware Update Finish!");
}

TEST_F(MaintenanceRunTest, WithoutAutoRunTheSummaryFailsAfterASuccessfulUpdate) {
    auto run = Prepare("6810", ".681p");
    run->page->Settings().AutoRun = 0;  // the start already posted the first step
    EXPECT_EQ(overta::testing::RunToQuit(run->loop), 1);
    const auto& s = run->page->Settings();
    const std::string summary = "Model: " + Upper(s.TargetModel1) + ", FW Version: " + Upper(s.TargetVersion1) +
                                ", CRC: " + Upper(s.TargetCRC1) + ", Parameter CRC: " + Upper(s.TargetParameterCRC1) +
                                ", Parameter Version: " + Upper(s.TargetParameterVersion1) + " Fail\r\n";
    EXPECT_EQ(ReadFile("FW_UpdateResult.txt"), summary + run->page->UpdateLog());
    EXPECT_EQ(ReadFile("TS_Log.txt"), "FW Version: " + Upper(run->image.identity.version) + "\r\nResult: Pass");
    EXPECT_FALSE(run->LogHas("Check Model / Version / CRC")) << "no comparison without AutoRun";
}

}  // namespace
}  // namespace overta::page::testing
