// The parameter resets of the Reset step, each one or two device calls with
// the boxes and log lines that go with their failures. True on success.
#pragma once

#include <string_view>

#include "device/HidBridge.h"
#include "updater/workflow/WorkflowOutput.h"

namespace overta::workflow {

inline constexpr std::string_view kGetStatusFailText = "Get controller status Fail!\r\nPlease try again.";
inline constexpr std::string_view kGetStatusFailLine = "[oVertaUpdate] Get controller status Fail!\r\n";
inline constexpr std::string_view kSetStatusFailText = "Set controller status Fail!\r\nPlease try again.";
inline constexpr std::string_view kSetStatusFailLine = "[oVertaUpdate] Set controller status Fail!\r\n";
inline constexpr std::string_view kAutoCalibrationFailText = "Hardware Calibration Fail!";
inline constexpr std::string_view kAutoCalibrationFailLine = "[oVertaUpdate] Hardware Calibration Fail!\r\n";
inline constexpr std::string_view kErrorCaption = "Error!";

// Adds 1 (modulo 65536) to the check word of the parameter word table, so
// that it no longer matches the table and the firmware restores its factory
// table at the next firmware reset. Boxes (page-owned, warning) only without
// `autoRetry`; the log line always.
bool ResetParameters(device::HidBridge& bridge, device::HidHandle handle, bool autoRetry,
                     const WorkflowOutput& output);

// Asks the controller to reset its automatic calibration; true without a
// call when `resetAutoCalibration` is off. The box only without `autoRun`.
bool ResetAutoCalibrationData(device::HidBridge& bridge, device::HidHandle handle, bool resetAutoCalibration,
                              bool autoRun, const WorkflowOutput& output);

}  // namespace overta::workflow
