// What calibration tells the operator: update-log lines, box texts and
// captions, exactly as the production line knows them (spellings included).
#pragma once

#include <string_view>

namespace overta::calibration {

// Captions.
inline constexpr std::string_view kCaptionWarring = "WARRING";
inline constexpr std::string_view kCaptionWarnning = "WARNNING";
inline constexpr std::string_view kCaptionWarning = "WARNING";
inline constexpr std::string_view kCaptionError = "ERROR";
inline constexpr std::string_view kCaptionMessage = "Message";

inline constexpr std::string_view kWrongToleranceText = "Wrong Calibration Tolerance Value !!";
inline constexpr std::string_view kPassthroughFailText = "KV8350SetWorkingMode PASSTHROUGH-1 FAIL!!";

// The failures of RunHardwareCalibration: a log line and a page-owned
// warning box each.
struct CalibrationFailure {
    std::string_view logLine;
    std::string_view boxText;
};
inline constexpr CalibrationFailure kReadParametersFail{
    "[oVertaUpdate] Read Parameters Fail!\r\n", "Kv8350 Read Parameters Fail!\r\nPlease try again."};
inline constexpr CalibrationFailure kCalibration1Fail{
    "[oVertaUpdate] Kv8350 Calibration-1 Fail!\r\n", "Kv8350 Hardware Calibration-1 Fail!\r\nPlease try again."};
inline constexpr CalibrationFailure kCalibration2Fail{
    "[oVertaUpdate] Kv8350 Calibration-2 Fail!\r\n", "Kv8350 Hardware Calibration-2 Fail!\r\nPlease try again."};
inline constexpr CalibrationFailure kCalibration3Fail{
    "[oVertaUpdate] Kv8350 Calibration-3 Fail!\r\n", "Kv8350 Hardware Calibration-3 Fail!\r\nPlease try again."};
inline constexpr CalibrationFailure kUpdateParametersFail{
    "[oVertaUpdate] Update Parameters Fail!\r\n", "Kv8350 Update Parameters Fail!\r\nPlease try again."};
inline constexpr CalibrationFailure kSoftRestartFail{
    "[oVertaUpdate] Kv8350 SoftRestart Fail!\r\n", "Kv8350 SoftRestart Fail!\r\nPlease try again."};

inline constexpr std::string_view kCalibration4FailLine = "[oVertaUpdate] Kv8350 Calibration-4 Fail!\r\n";
inline constexpr std::string_view kCalibration4FailText = "Kv8350 Hardware Calibration-4 Fail !!";

// printf formats: chip, best gain code, best reading.
inline constexpr const char* kSharedGainFailFormat = "HW Calibration Fail - ChipNum: %d, TargetGain: %d, DifferValue: %d";
inline constexpr const char* kPerChipGainFailFormat =
    "Kv8350 HW Calibration Fail - ChipNum: %d, TargetGain: %d, DifferValue: %d";
// chip, best gain code, best difference, best averages left and right.
inline constexpr const char* kSignalErrorFormat =
    "HW Signal Error - ChipNum: %d, TargetGain: %d, DifferValue: %d, MinAvgValue1: %d, MinAvgValue2: %d";
inline constexpr std::string_view kRawDataErrorText = "Hardware Signal Raw Data Error !!";
inline constexpr std::string_view kCalibration3UnsupportedText = "The running firmware does NOT supprt this feature !!";

}  // namespace overta::calibration
