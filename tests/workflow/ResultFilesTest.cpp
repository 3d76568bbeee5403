/*
 * Exercises the files written after a run. The summary line compares the controller's identity
 * with the target, and the result file puts that line before the run's log. The simple result file
 * is built from the controller's version text, and register logs are named by the time of day.
 * Bridge calls are mocked and files go to a scratch folder, while boxes, debug text and log lines
 * are captured so each test can check what was shown. Each writer returns false when its folder
 * cannot be written.
 */
#include "updater/workflow/ResultFiles.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/VirtualClock.h"
#include "tests/support/MockHidBridge.h"
#include "tests/workflow/WorkflowTestSupport.h"

namespace overta::workflow {
namespace {

using ::testing::_;
using ::testing::Return;
using test::CapturedOutput;
using test::ScratchFolder;
using test::SeenBox;

// Target texts as given, with lower-case hex; the summary line quotes these, upper-cased, rather
// than the controller's texts.
const IdentityTexts kTarget{"P6810-8350", "5.12", "0xab12", "0x5a31", "01.03"};

// Takes the texts by value and replaces one field chosen by member pointer, so a case can differ
// from kSame in a single field.
IdentityTexts WithField(IdentityTexts texts, std::string IdentityTexts::*field, std::string value) {
    texts.*field = std::move(value);
    return texts;
}

struct SummaryCase {
    const char* name;
    std::int32_t typeCode;
    bool autoRun;
    IdentityTexts controller;
    const char* expected;
    // Defaults to a finished run, so only the failed-run cases need to set it.
    RunEnd end = RunEnd::Finished;
};

class ResultSummaryLine : public ::testing::TestWithParam<SummaryCase> {};

TEST_P(ResultSummaryLine, QuotesUpperCasedTargetsAndGivesTheVerdict) {
    const SummaryCase& c = GetParam();
    EXPECT_EQ(BuildResultSummaryLine(c.typeCode, c.autoRun, c.end, c.controller, kTarget), c.expected);
}

// Same identity as kTarget but with upper-case hex, matching how the expected lines quote it.
const IdentityTexts kSame{"P6810-8350", "5.12", "0XAB12", "0X5A31", "01.03"};
constexpr const char* kShortPass = "Model: P6810-8350, FW Version: 5.12, CRC: 0XAB12 Pass\r\n";
constexpr const char* kShortFail = "Model: P6810-8350, FW Version: 5.12, CRC: 0XAB12 Fail\r\n";
constexpr const char* kFullPass =
    "Model: P6810-8350, FW Version: 5.12, CRC: 0XAB12, Parameter CRC: 0X5A31, Parameter Version: 01.03 Pass\r\n";
constexpr const char* kFullFail =
    "Model: P6810-8350, FW Version: 5.12, CRC: 0XAB12, Parameter CRC: 0X5A31, Parameter Version: 01.03 Fail\r\n";

// Type codes 4, 6 and 8 give the short line of model, firmware version and CRC; codes 10, 11, 13,
// 18 and 20 add parameter CRC and parameter version. A pass needs autoRun, a finished run and
// every quoted field equal regardless of case, so "0xAb12" still matches "0xab12". Fields outside
// the line, such as parameterCRC for type 8, are not compared.
INSTANTIATE_TEST_SUITE_P(
    Cases, ResultSummaryLine,
    ::testing::Values(
        SummaryCase{"ShortIdentityEqual", 6, true, kSame, kShortPass},
        SummaryCase{"LowerCaseControllerStillEqual", 6, true, WithField(kSame, &IdentityTexts::crc, "0xAb12"), kShortPass},
        SummaryCase{"WithoutAutoRunAlwaysFail", 6, false, kSame, kShortFail},
        SummaryCase{"ShortIdentityIgnoresParameterTexts", 8, true, WithField(kSame, &IdentityTexts::parameterCRC, "0"), kShortPass},
        SummaryCase{"CrcDiffersQuotesTarget", 6, true, WithField(kSame, &IdentityTexts::crc, "0X0000"), kShortFail},
        SummaryCase{"ModelDiffers", 4, true, WithField(kSame, &IdentityTexts::model, "PCAP6100"), kShortFail},
        SummaryCase{"FullIdentityEqual", 10, true, kSame, kFullPass},
        SummaryCase{"FullIdentity4500", 20, true, kSame, kFullPass},
        SummaryCase{"FullIdentity8620WithoutAutoRun", 18, false, kSame, kFullFail},
        SummaryCase{"ParameterVersionDiffers", 13, true, WithField(kSame, &IdentityTexts::parameterVersion, "01.04"), kFullFail},
        SummaryCase{"ParameterCrcDiffers", 11, true, WithField(kSame, &IdentityTexts::parameterCRC, "0X5A32"), kFullFail},
        // The firmware arrived but a later step failed: the run is no pass.
        SummaryCase{"FailedRunWithTheTargetIdentity", 10, true, kSame, kFullFail, RunEnd::Failed},
        SummaryCase{"FailedRunShortIdentity", 4, true, kSame, kShortFail, RunEnd::Failed}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ResultFile, SecondRunOfOneInstanceCarriesTheFirstRunsLog) {
    // The result file is rewritten on each call: its first line is always the newest summary,
    // followed by the whole log passed in.
    ScratchFolder folder;
    // First run: the controller never came back; the final failure ends it.
    std::string updateLog =
        "[oVertaUpdate] Load Image.\r\n"
        "[oVertaUpdate] Wait Erase PnP timeout!\r\nPlease try again.\r\n"
        "oVertaAutoUpdate Result: FAIL!";
    // The controller reports version 5.00 here, yet the line still quotes the target's 5.12 and
    // ends in Fail.
    ASSERT_TRUE(WriteResultFile(folder.Path(), 10, true, RunEnd::Failed, WithField(kSame, &IdentityTexts::version, "5.00"),
                                kTarget, updateLog));
    // The file is the summary line followed by the log text exactly as given, with no separator
    // added.
    EXPECT_EQ(folder.Read("FW_UpdateResult.txt"), std::string(kFullFail) + updateLog);

    // Second run of the same instance: the log runs on, its first line glued
    // to the result line of the first run.
    updateLog += "[oVertaUpdate] Load Image.\r\n[oVertaUpdate] FW Update Finish\r\noVertaAutoUpdate Result: PASS!";
    ASSERT_TRUE(WriteResultFile(folder.Path(), 10, true, RunEnd::Finished, kSame, kTarget, updateLog));
    EXPECT_EQ(folder.Read("FW_UpdateResult.txt"),
              "Model: P6810-8350, FW Version: 5.12, CRC: 0XAB12, Parameter CRC: 0X5A31, Parameter Version: 01.03 Pass\r\n"
              "[oVertaUpdate] Load Image.\r\n"
              "[oVertaUpdate] Wait Erase PnP timeout!\r\nPlease try again.\r\n"
              "oVertaAutoUpdate Result: FAIL![oVertaUpdate] Load Image.\r\n"
              "[oVertaUpdate] FW Update Finish\r\n"
              "oVertaAutoUpdate Result: PASS!");
    // Only the result file remains, so nothing used while writing is left behind in the folder.
    EXPECT_EQ(folder.Names(), std::vector<std::string>{"FW_UpdateResult.txt"}) << "no temporary file left";
}

TEST(ResultFile, UnwritableFolderFailsSilently) {
    // A folder that does not exist makes the writer return false.
    EXPECT_FALSE(WriteResultFile("/nonexistent-overta-folder/", 6, true, RunEnd::Finished, kSame, kTarget, "log"));
}

TEST(SimpleResultFile, VerdictLinesAndTheirEnds) {
    // A pass ends right after "Pass" with no line break, while a fail ends with CRLF.
    EXPECT_EQ(BuildSimpleResultFile("3.20-AB", false), "FW Version: 3.20-AB\r\nResult: Pass");
    EXPECT_EQ(BuildSimpleResultFile("3.20-AB", true), "FW Version: 3.20-AB\r\nResult: Fail\r\n");
    // An empty version still yields both lines.
    EXPECT_EQ(BuildSimpleResultFile("", false), "FW Version: \r\nResult: Pass");
}

class SimpleResultFileWrite : public ::testing::Test {
protected:
    // Makes every version read succeed: the text is copied into the bridge's buffer and the return
    // value 1 marks success.
    void ControllerVersion(const char* text) {
        EXPECT_CALL(bridge, GetDevVersionName(handle, _)).WillRepeatedly([text](auto, char* buffer) {
            std::strcpy(buffer, text);
            return 1;
        });
    }

    testing::MockHidBridge bridge;
    // An arbitrary non-null value that the mock only has to match.
    device::HidHandle handle = reinterpret_cast<device::HidHandle>(0x10);
    ScratchFolder folder;
    CapturedOutput output;
};

TEST_F(SimpleResultFileWrite, FailureStaysSetForTheNextRunOfTheInstance) {
    // Given in lower case; the file shows it upper-cased.
    ControllerVersion("3.20-ab");
    bool resultFailed = true;   // the first run ended in final failure
    ASSERT_TRUE(WriteSimpleResultFile(bridge, handle, folder.Path(), resultFailed, output.Output()));
    EXPECT_EQ(folder.Read("TS_Log.txt"), "FW Version: 3.20-AB\r\nResult: Fail\r\n");
    // The second run passes; nothing but a new start clears the flag.
    ASSERT_TRUE(WriteSimpleResultFile(bridge, handle, folder.Path(), resultFailed, output.Output()));
    // The file follows the flag alone, so the unchanged true flag gives Fail again.
    EXPECT_EQ(folder.Read("TS_Log.txt"), "FW Version: 3.20-AB\r\nResult: Fail\r\n");
    resultFailed = false;   // a new program instance
    ASSERT_TRUE(WriteSimpleResultFile(bridge, handle, folder.Path(), resultFailed, output.Output()));
    EXPECT_EQ(folder.Read("TS_Log.txt"), "FW Version: 3.20-AB\r\nResult: Pass");
    // Successful writes show no message box.
    EXPECT_TRUE(output.boxes.empty());
}

TEST_F(SimpleResultFileWrite, UnreadableVersionIsEmpty) {
    // A return of 0 marks a failed read, so the buffer's "stale" text is ignored and the version
    // comes out empty.
    EXPECT_CALL(bridge, GetDevVersionName(handle, _)).WillOnce([](auto, char* buffer) {
        std::strcpy(buffer, "stale");
        return 0;
    });
    ASSERT_TRUE(WriteSimpleResultFile(bridge, handle, folder.Path(), false, output.Output()));
    EXPECT_EQ(folder.Read("TS_Log.txt"), "FW Version: \r\nResult: Pass");
}

TEST_F(SimpleResultFileWrite, UnterminatedVersionStopsAtTheBufferEnd) {
    EXPECT_CALL(bridge, GetDevVersionName(handle, _)).WillOnce([](auto, char* buffer) {
        // Fills the whole buffer with no terminator; only 63 characters are taken, upper-cased, so
        // reading stops inside the buffer.
        std::memset(buffer, 'v', device::kDevTextBufferSize);
        return 1;
    });
    ASSERT_TRUE(WriteSimpleResultFile(bridge, handle, folder.Path(), false, output.Output()));
    EXPECT_EQ(folder.Read("TS_Log.txt"), "FW Version: " + std::string(63, 'V') + "\r\nResult: Pass");
}

TEST_F(SimpleResultFileWrite, UnwritableFileShowsTheUnownedBox) {
    ControllerVersion("1.00");
    // The write fails, the function returns false and it shows one box with that text, the caption
    // " ERROR " and no icon.
    EXPECT_FALSE(WriteSimpleResultFile(bridge, handle, "/nonexistent-overta-folder/", false, output.Output()));
    EXPECT_EQ(output.boxes,
              (std::vector<SeenBox>{{"Open Simple Result Log Fail !!", " ERROR ", platform::BoxIcon::None, false}}));
}

TEST(RegisterLog, NamedByLocalTimeAndReplacedWithinTheSameSecond) {
    // The name holds only hour, minute and second of local time, zero-padded, with the date and
    // milliseconds left out, so 23:59:07.999 gives REGLOG-235907.chk.
    EXPECT_EQ(RegisterLogName({2025, 1, 2, 0, 0, 0, 0}), "REGLOG-000000.chk");
    EXPECT_EQ(RegisterLogName({2025, 1, 2, 23, 59, 7, 999}), "REGLOG-235907.chk");

    ScratchFolder folder;
    CapturedOutput output;
    platform::VirtualClock clock;   // 03:04:05
    RegisterFile first;
    first.parameters.words.fill(0x1111);
    first.checkWords = {0xAAAA, 0xBBBB};
    // Differs from first only in its frequency table, so the file's contents show which write came
    // last.
    RegisterFile second = first;
    second.frequencies.words.fill(0x2222);

    ASSERT_TRUE(WriteRegisterLog(folder.Path(), clock, first, output.Output()));
    // 03:04:05 plus 900 ms is still second 5, so the second write uses the same name and replaces
    // the first file.
    clock.Advance(900);
    ASSERT_TRUE(WriteRegisterLog(folder.Path(), clock, second, output.Output()));
    EXPECT_EQ(folder.Names(), std::vector<std::string>{"REGLOG-030405.chk"});
    const RegisterFileBytes expected = EncodeRegisterFile(second);
    EXPECT_EQ(folder.Read("REGLOG-030405.chk"), std::string(expected.begin(), expected.end()));
    // One debug line is sent for each successful write.
    EXPECT_EQ(output.debug, (std::vector<std::string>{"[oVertaUpdate] Write NG File Complete !\r\n",
                                                      "[oVertaUpdate] Write NG File Complete !\r\n"}));

    // Another 100 ms reaches 03:04:06, so this write gets a new name.
    clock.Advance(100);
    ASSERT_TRUE(WriteRegisterLog(folder.Path(), clock, first, output.Output()));
    EXPECT_TRUE(folder.Exists("REGLOG-030406.chk"));
}

TEST(RegisterLog, UnwritableFolderOnlyTellsTheDebugger) {
    CapturedOutput output;
    platform::VirtualClock clock;
    EXPECT_FALSE(WriteRegisterLog("/nonexistent-overta-folder/", clock, RegisterFile{}, output.Output()));
    // A failed register-log write sends only this debug line, with no box and no log line.
    EXPECT_EQ(output.debug, std::vector<std::string>{"[oVertaUpdate] Write NG File Fail !\r\n"});
    EXPECT_TRUE(output.boxes.empty());
    EXPECT_TRUE(output.log.empty());
}

}  // namespace
}  // namespace overta::workflow
