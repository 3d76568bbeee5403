/*
 * Tests ResetParameters and ResetAutoCalibrationData against a simulated 6100-family controller on
 * the in-process bridge. The parameter reset is judged by its effect on the check word at index
 * 255 and, after a firmware reset, on data words 64 to 254. The failure cases inject faults into
 * single bridge operations and compare the message boxes, the update-log line and the debug output
 * captured by CapturedOutput. The auto-calibration tests count the calls that reach the simulated
 * controller.
 */
#include "updater/workflow/ParameterReset.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "device/InProcessBridge.h"
#include "sim/SimController.h"
#include "tests/workflow/SimFault.h"
#include "tests/workflow/WorkflowTestSupport.h"

namespace overta::workflow {
namespace {

using test::CapturedOutput;
using test::SeenBox;

class ParameterResetFixture : public ::testing::Test {
protected:
    // Opens the first collection the simulated controller reports, so every test works on an open
    // handle.
    ParameterResetFixture() {
        device::HidDeviceRecord record;
        record.SetPath(controller.Collections().front().path);
        handle = bridge.OpenHIDDevice(record);
    }

    // The bridge's clock always reads 1000.
    device::InProcessBridge bridge{[] { return std::uint64_t{1000}; }};
    sim::SimController& controller = bridge.AddController(sim::ProfileByName("6100"));
    device::HidHandle handle = nullptr;
    CapturedOutput output;
};

TEST_F(ParameterResetFixture, CheckWordGoesUpByOneAndTheFirmwareResetRestoresTheFactoryTable) {
    const std::uint16_t factoryCheck = controller.ParameterWord(255);
    std::vector<std::uint16_t> factory;
    for (int i = 64; i <= 254; ++i) factory.push_back(controller.ParameterWord(i));
    // A table someone tuned, with a matching check word.
    std::uint16_t sum = 0xAA55;
    // Each word is written as i * 3 and added to a check word that starts at 0xAA55. Words 64 to
    // 254 sum to 30369, times 3 is 91107, and adding 0xAA55 gives 134712, which wraps to 3640.
    for (int i = 64; i <= 254; ++i) {
        ASSERT_NE(bridge.DevWriteParameter(handle, i, static_cast<std::uint16_t>(i * 3)), 0);
        sum = static_cast<std::uint16_t>(sum + i * 3);
    }
    ASSERT_NE(bridge.DevWriteParameter(handle, 255, sum), 0);

    EXPECT_TRUE(ResetParameters(bridge, handle, false, output.Output()));
    // The reset adds one to the matching check word, so 3640 becomes 3641, and it reports nothing
    // on success.
    EXPECT_EQ(controller.ParameterWord(255), static_cast<std::uint16_t>(sum + 1));
    EXPECT_TRUE(output.boxes.empty());
    EXPECT_TRUE(output.log.empty());

    // The firmware reset that follows brings back the factory words and check word saved at the
    // start.
    ASSERT_NE(bridge.ResetDevFirmware(handle), 0);
    for (int i = 64; i <= 254; ++i) EXPECT_EQ(controller.ParameterWord(i), factory[static_cast<std::size_t>(i - 64)]);
    EXPECT_EQ(controller.ParameterWord(255), factoryCheck);
}

TEST_F(ParameterResetFixture, CheckWordWrapsFrom0xFFFFTo0) {
    // From 0xFFFF the increment wraps to 0, and a run with auto-retry succeeds the same way.
    ASSERT_NE(bridge.DevWriteParameter(handle, 255, 0xFFFF), 0);
    EXPECT_TRUE(ResetParameters(bridge, handle, true, output.Output()));
    EXPECT_EQ(controller.ParameterWord(255), 0);
}

struct ResetFailureCase {
    const char* name;
    sim::Operation failing;
    bool autoRetry;
    std::optional<std::string> box;
    std::string logLine;
};

class ResetParametersFailure : public ParameterResetFixture,
                               public ::testing::WithParamInterface<ResetFailureCase> {};

// A fault in either the read or the write fails the reset. A box appears only without auto-retry,
// the log line is always written, and nothing goes to debug.
TEST_P(ResetParametersFailure, BoxOnlyWithoutAutoRetryLogLineAlways) {
    const ResetFailureCase& c = GetParam();
    const std::uint16_t checkWord = controller.ParameterWord(255);
    controller.InjectFault(test::MakeFault(sim::Fault::Kind::FailAlways, c.failing));

    EXPECT_FALSE(ResetParameters(bridge, handle, c.autoRetry, output.Output()));
    std::vector<SeenBox> boxes;
    if (c.box) boxes.push_back({*c.box, "Error!", platform::BoxIcon::Warning, true});
    EXPECT_EQ(output.boxes, boxes);
    EXPECT_EQ(output.log, c.logLine);
    EXPECT_TRUE(output.debug.empty());
    // Faults are cleared so the check word can be read back; it must still hold its value from
    // before the failed reset.
    controller.ClearFaults();
    EXPECT_EQ(controller.ParameterWord(255), checkWord);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ResetParametersFailure,
    ::testing::Values(
        ResetFailureCase{"ReadFails", sim::Operation::DevReadParameter, false,
                         "Get controller status Fail!\r\nPlease try again.",
                         "[oVertaUpdate] Get controller status Fail!\r\n"},
        ResetFailureCase{"ReadFailsAutoRetry", sim::Operation::DevReadParameter, true, std::nullopt,
                         "[oVertaUpdate] Get controller status Fail!\r\n"},
        ResetFailureCase{"WriteFails", sim::Operation::DevWriteParameter, false,
                         "Set controller status Fail!\r\nPlease try again.",
                         "[oVertaUpdate] Set controller status Fail!\r\n"},
        ResetFailureCase{"WriteFailsAutoRetry", sim::Operation::DevWriteParameter, true, std::nullopt,
                         "[oVertaUpdate] Set controller status Fail!\r\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// With the reset switched off, the controller is never called, so the injected fault has no effect
// and the call succeeds.
TEST_F(ParameterResetFixture, AutoCalibrationResetIsSkippedWhenSwitchedOff) {
    controller.InjectFault(test::MakeFault(sim::Fault::Kind::FailAlways, sim::Operation::DevResetAutoCalibration, 0));
    EXPECT_TRUE(ResetAutoCalibrationData(bridge, handle, false, false, output.Output()));
    EXPECT_EQ(controller.CallCount(sim::Operation::DevResetAutoCalibration), 0u);
    EXPECT_TRUE(output.boxes.empty());
    EXPECT_TRUE(output.log.empty());
}

TEST_F(ParameterResetFixture, AutoCalibrationResetCallsTheController) {
    EXPECT_TRUE(ResetAutoCalibrationData(bridge, handle, true, false, output.Output()));
    EXPECT_EQ(controller.CallCount(sim::Operation::DevResetAutoCalibration), 1u);
    EXPECT_TRUE(output.log.empty());
}

// Both modes run against one fault. The box is left out only when running automatically, and the
// log line is written either way.
TEST_F(ParameterResetFixture, AutoCalibrationFailureBoxOnlyWithoutAutoRun) {
    controller.InjectFault(test::MakeFault(sim::Fault::Kind::FailAlways, sim::Operation::DevResetAutoCalibration, 0));
    for (bool autoRun : {false, true}) {
        SCOPED_TRACE(autoRun);
        // The capture is reset each round, so the second mode's boxes are not mixed with the first
        // mode's.
        output = CapturedOutput{};
        EXPECT_FALSE(ResetAutoCalibrationData(bridge, handle, true, autoRun, output.Output()));
        std::vector<SeenBox> boxes;
        if (!autoRun) boxes.push_back({"Hardware Calibration Fail!", "Error!", platform::BoxIcon::Warning, true});
        EXPECT_EQ(output.boxes, boxes);
        EXPECT_EQ(output.log, "[oVertaUpdate] Hardware Calibration Fail!\r\n");
    }
}

}  // namespace
}  // namespace overta::workflow
