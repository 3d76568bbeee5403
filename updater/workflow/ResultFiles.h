// The files an update run leaves in the program folder for the production
// line, built as exact bytes first and then written in one piece:
//
//   "FW_UpdateResult.txt"  a summary line against the target set, then the
//                          whole update log;
//   "TS_Log.txt"           the controller's firmware version and the verdict;
//   "REGLOG-hhmmss.chk"    the register log (RegisterFile.h), written when
//                          the register check finds a difference.
//
// Text files are single-byte text with CR LF line ends. The verdict lines
// "Result: Pass" and "oVertaAutoUpdate Result: PASS!"/"...FAIL!" carry no
// line end: line tools read the last line as it stands.
//
// Every file is replaced atomically (a temporary file in the same folder,
// renamed over the old one), so a line tool polling for the file never reads
// a half-written verdict and a failed write leaves the previous file whole.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "device/HidBridge.h"
#include "platform/Clock.h"
#include "updater/workflow/RegisterFile.h"
#include "updater/workflow/WorkflowOutput.h"

namespace overta::workflow {

inline constexpr std::string_view kResultFileName = "FW_UpdateResult.txt";
inline constexpr std::string_view kSimpleResultFileName = "TS_Log.txt";
// The machine-readable result of a run, written by the run history when the
// run ends; start-up removes it with the two above.
inline constexpr std::string_view kResultJsonFileName = "FW_UpdateResult.json";
inline constexpr const char* kRegisterLogNameFormat = "REGLOG-%02d%02d%02d.chk";

inline constexpr std::string_view kSimpleResultOpenFailText = "Open Simple Result Log Fail !!";
inline constexpr std::string_view kSimpleResultOpenFailCaption = " ERROR ";
inline constexpr std::string_view kRegisterLogFailLine = "[oVertaUpdate] Write NG File Fail !\r\n";
inline constexpr std::string_view kRegisterLogDoneLine = "[oVertaUpdate] Write NG File Complete !\r\n";

// Type codes whose identity includes the parameter CRC and version.
constexpr bool IsFullIdentityType(std::int32_t code) {
    return (code >= 10 && code <= 13) || code == 18 || code == 20;
}

// The five identity texts, of the controller or of a target set.
struct IdentityTexts {
    std::string model;
    std::string version;
    std::string crc;
    std::string parameterCRC;
    std::string parameterVersion;
};

// ASCII upper case, as the tools compare CRC and version texts.
void UpperCaseAscii(std::string& text);
void UpperCaseAscii(IdentityTexts& texts);

// Pass only with `autoRun` and the controller's texts equal to the target's
// after both are upper-cased: model, version and CRC, for the full-identity
// types also parameter CRC and parameter version.
bool ResultVerdict(std::int32_t typeCode, bool autoRun, const IdentityTexts& controller, const IdentityTexts& target);

// How the run that writes the result file ended: through its final step, or
// in the final failure (every retry used up).
enum class RunEnd { Finished, Failed };

// "Model: %s, FW Version: %s, CRC: %s[, Parameter CRC: %s, Parameter
// Version: %s] Pass\r\n" (or " Fail\r\n"), quoting the upper-cased target
// texts, never the controller's. A failed run never says Pass, even when the
// controller already reports the target identity (its firmware arrived but a
// later step, say a parameter reset, failed): a line station reads this line.
std::string BuildResultSummaryLine(std::int32_t typeCode, bool autoRun, RunEnd end, const IdentityTexts& controller,
                                   const IdentityTexts& target);

// The summary line followed by the update log unchanged.
std::string BuildResultFile(std::int32_t typeCode, bool autoRun, RunEnd end, const IdentityTexts& controller,
                            const IdentityTexts& target, std::string_view updateLog);

// "FW Version: %s\r\n" then "Result: Fail\r\n" or "Result: Pass".
std::string BuildSimpleResultFile(std::string_view firmwareVersion, bool resultFailed);

// "REGLOG-hhmmss.chk" for the local time.
std::string RegisterLogName(const platform::LocalTime& time);

// The controller's firmware version text as the library reports it now,
// upper-cased; empty when it cannot be read. At most 63 characters: the
// library's text buffer is 64 bytes with its NUL.
std::string ReadControllerVersionText(device::HidBridge& bridge, device::HidHandle handle);

// The page's operations. `folder` is the program folder with its trailing
// '/'. The page upper-cases its own controller and target texts first (they
// are compared in place later on). Each returns whether the file was
// written, for the callers that want to know; the page ignores it.

// Fails silently.
bool WriteResultFile(const std::string& folder, std::int32_t typeCode, bool autoRun, RunEnd end,
                     const IdentityTexts& controller, const IdentityTexts& target, std::string_view updateLog);

// Reads the version from the controller; when the file cannot be written,
// the box kSimpleResultOpenFailText (unowned, caption " ERROR ").
bool WriteSimpleResultFile(device::HidBridge& bridge, device::HidHandle handle, const std::string& folder,
                           bool resultFailed, const WorkflowOutput& output);

// Removes the result files (the two text files and the JSON result). Start-up calls it once it holds the program's
// single-instance lock: a verdict on disk then always belongs to this
// program's run, so a run that ends before it writes its own (a declined
// disclaimer, a halted step, a window closed early) leaves no earlier unit's
// Pass for a line station to read. A file that is not there is not an error.
void RemoveResultFiles(const std::string& folder);

// Names the file by the local time of `clock`; a log written in the same
// second replaces the earlier one. Debug line kRegisterLogDoneLine or
// kRegisterLogFailLine.
bool WriteRegisterLog(const std::string& folder, const platform::Clock& clock, const RegisterFile& log,
                      const WorkflowOutput& output);

}  // namespace overta::workflow
