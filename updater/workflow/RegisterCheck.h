// The register check of the final step: the controller's parameter word
// table and frequency table against a reference file (RegisterFile.h), and
// the repair of whatever differs.
//
// The check, in order:
//  1. Snapshot both tables into the page copies (ReadParameterWordTable,
//     ReadFrequencyTable) with the controller's two check words. Each
//     parameter word the controller does not deliver: debug
//     kLoadParameterFailLine and the operator's pause, once per word, in
//     index order.
//  2. Read the reference file (the setting `Reg` in the program folder).
//     Missing, unnamed, not a regular file (a folder, a FIFO) or not
//     readable: debug kCompareFileNotFoundLine, the check passes and nothing
//     is written.
//  3. Compare each check word (debug kParamCrcFailLine / kFreqCrcFailLine)
//     and each table over its data range.
//  4. All equal: debug kComparePassLine, true.
//  5. Otherwise debug kCompareFailLine, write the register log (the tables
//     as read, the reference check words), rewrite only the table(s) that
//     differ word by word with a fresh check word 0xAA55 + words, reset the
//     firmware, and read back each rewritten table's check word. When only
//     the check words differ nothing is rewritten; the firmware reset alone
//     lets the controller settle its own check words.
//
// Choices for what a careful tool does where the controller or the file
// cannot be trusted:
// - A check word the controller does not deliver counts as different, and so
//   does a table with a data word it does not deliver (the copy would hold
//   an earlier value there): an unread word must never make a controller
//   pass. Such a table is rewritten like one that differs.
// - A reference file shorter than 1028 bytes, or one whose read fails part
//   way, is refused: debug
//   kCompareFileShortLine, the box kCompareFileShortText (always, error
//   icon), false, and nothing is logged or written to the controller.
//   Filling the missing part with anything would write made-up parameters.
// - A rewritten table whose check word cannot be read back counts as not
//   accepted (the same box as a wrong check word).
// - Writes of single words go on after a failure (their results are not
//   checked one by one); the read-back of the check word is the verification:
//   the firmware restores its factory table at the reset when the words do
//   not add up to the check word written.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "device/HidBridge.h"
#include "platform/Clock.h"
#include "parameters/ParameterTables.h"
#include "updater/workflow/RegisterFile.h"
#include "updater/workflow/WorkflowOutput.h"

namespace overta::workflow {

inline constexpr std::string_view kLoadParameterFailLine = "[oVertaUpdate] Load Parameter Fail !\r\n";
inline constexpr std::string_view kCompareFileNotFoundLine = "[oVertaUpdate] Compare File Not Found !\r\n";
inline constexpr std::string_view kCompareFileShortLine = "[oVertaUpdate] Compare File Too Short !\r\n";
inline constexpr std::string_view kCompareFileShortText = "Compare File Too Short!\r\nPlease check the file.";
inline constexpr std::string_view kParamCrcFailLine = "[oVertaUpdate] ParamCRC Fail!\r\n";
inline constexpr std::string_view kFreqCrcFailLine = "[oVertaUpdate] FreqCRC Fail!\r\n";
inline constexpr std::string_view kComparePassLine = "[oVertaUpdate] Compare KVC6600 FW Param PASS !\r\n";
inline constexpr std::string_view kCompareFailLine = "[oVertaUpdate] Compare KVC6600 FW Param FAIL !\r\n";
inline constexpr std::string_view kUpdateParamFailLine = "[oVertaUpdate] Update Param1 Fail!\r\n";
inline constexpr std::string_view kUpdateParamFailText = "Update Param Fail!\r\nPlease try again.";
inline constexpr std::string_view kUpdateFreqFailLine = "[oVertaUpdate] Update Freq Fail!\r\n";
inline constexpr std::string_view kUpdateFreqFailText = "Update Param2 Fail!\r\nPlease try again.";
inline constexpr std::string_view kRegisterCheckCaption = "Error!";

// How a reference file read.
struct ReferenceFileRead {
    enum class Status { Missing, Short, Read };
    Status status = Status::Missing;
    RegisterFile file;   // valid when status is Read
};

// Reads the first 1028 bytes of `path`. An empty name (`path` is then the
// folder) and anything that is not a readable regular file is Missing.
ReferenceFileRead ReadReferenceFile(const std::string& path);

struct RegisterCheckContext {
    device::HidBridge& bridge;
    device::HidHandle handle;
    std::string programFolder;    // with its trailing '/'
    std::string referenceName;    // the setting `Reg`; empty: no reference
    const platform::Clock& clock; // names the register log
    WorkflowOutput output;
    std::function<void()> pause;  // the operator's "press any key" after an unreadable parameter word
};

// The page copies the check fills: the two tables as read from the
// controller, and the reference file's check words (kept for the register
// log; untouched when no reference file was read).
struct RegisterCopies {
    ParameterWordTable& parameters;
    FrequencyTable& frequencies;
    ReferenceCheckWords& referenceCheckWords;
};

// True when the controller matches the reference, or was repaired and
// accepted the repair, or there is no reference file.
bool CheckRegisters(const RegisterCheckContext& context, const RegisterCopies& copies);

}  // namespace overta::workflow
