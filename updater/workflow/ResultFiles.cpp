/*
 * Builds the production-line result texts and the register log as complete byte strings and hands
 * each to ReplaceFileAtomically in a single call. Every comparison and every quoted identity goes
 * through upper-cased copies, so the callers' texts are left as given. A Pass needs both a
 * finished run and ResultVerdict, and the summary line quotes only the target.
 */
#include "updater/workflow/ResultFiles.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <filesystem>

#include "platform/WholeFile.h"
#include "shared/TextFormat.h"

namespace overta::workflow {

namespace {

constexpr std::string_view kLineEnd = "\r\n";
constexpr std::string_view kSummaryPass = " Pass\r\n";
constexpr std::string_view kSummaryFail = " Fail\r\n";
constexpr std::string_view kSimpleVersionLabel = "FW Version: ";
constexpr std::string_view kSimplePass = "Result: Pass";
constexpr std::string_view kSimpleFail = "Result: Fail\r\n";

// The texts are taken by value, so the upper-casing works on a copy and the caller's identity
// stays as passed.
IdentityTexts UpperCased(IdentityTexts texts) {
    UpperCaseAscii(texts);
    return texts;
}

}  // namespace

void UpperCaseAscii(std::string& text) {
    // Only the bytes 'a' to 'z' change; every other byte, non-ASCII ones included, passes through,
    // and no locale is consulted.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; });
}

void UpperCaseAscii(IdentityTexts& texts) {
    UpperCaseAscii(texts.model);
    UpperCaseAscii(texts.version);
    UpperCaseAscii(texts.crc);
    UpperCaseAscii(texts.parameterCRC);
    UpperCaseAscii(texts.parameterVersion);
}

bool ResultVerdict(std::int32_t typeCode, bool autoRun, const IdentityTexts& controller, const IdentityTexts& target) {
    // Without autoRun the verdict is Fail, whatever the controller reports.
    if (!autoRun) {
        return false;
    }
    const IdentityTexts mine = UpperCased(controller);
    const IdentityTexts wanted = UpperCased(target);
    bool equal = mine.model == wanted.model && mine.version == wanted.version && mine.crc == wanted.crc;
    // Type codes 10..13, 18 and 20 also compare parameter CRC and version; for other types those
    // two texts may differ without effect.
    if (IsFullIdentityType(typeCode)) {
        equal = equal && mine.parameterCRC == wanted.parameterCRC && mine.parameterVersion == wanted.parameterVersion;
    }
    return equal;
}

std::string BuildResultSummaryLine(std::int32_t typeCode, bool autoRun, RunEnd end, const IdentityTexts& controller,
                                   const IdentityTexts& target) {
    const IdentityTexts wanted = UpperCased(target);
    std::string line = "Model: " + wanted.model + ", FW Version: " + wanted.version + ", CRC: " + wanted.crc;
    if (IsFullIdentityType(typeCode)) {
        line += ", Parameter CRC: " + wanted.parameterCRC + ", Parameter Version: " + wanted.parameterVersion;
    }
    // Example: type 5 with target model "kv1", version "1.0a" and CRC "ab", in a finished auto run
    // with matching texts, gives "Model: KV1, FW Version: 1.0A, CRC: AB Pass" and CR LF; the same
    // run with RunEnd::Failed ends in " Fail" instead.
    const bool pass = end == RunEnd::Finished && ResultVerdict(typeCode, autoRun, controller, target);
    line += pass ? kSummaryPass : kSummaryFail;
    return line;
}

std::string BuildResultFile(std::int32_t typeCode, bool autoRun, RunEnd end, const IdentityTexts& controller,
                            const IdentityTexts& target, std::string_view updateLog) {
    std::string content = BuildResultSummaryLine(typeCode, autoRun, end, controller, target);
    content += updateLog;
    return content;
}

std::string BuildSimpleResultFile(std::string_view firmwareVersion, bool resultFailed) {
    std::string content(kSimpleVersionLabel);
    content += firmwareVersion;
    content += kLineEnd;
    // The Pass text carries no line end, so the file's last line is exactly "Result: Pass".
    content += resultFailed ? kSimpleFail : kSimplePass;
    return content;
}

std::string RegisterLogName(const platform::LocalTime& time) {
    // Each field is zero-padded to two digits: 9:05:07 gives "REGLOG-090507.chk".
    return Format(kRegisterLogNameFormat, time.hour, time.minute, time.second);
}

std::string ReadControllerVersionText(device::HidBridge& bridge, device::HidHandle handle) {
    std::array<char, device::kDevTextBufferSize> buffer{};
    // A zero return from the library means no version text; the empty string then goes into
    // TS_Log.txt as it is.
    if (bridge.GetDevVersionName(handle, buffer.data()) == 0) {
        return {};
    }
    // Never trust the terminator: stop at the last byte of the buffer.
    std::string version(buffer.data(), strnlen(buffer.data(), buffer.size() - 1));
    UpperCaseAscii(version);
    return version;
}

bool WriteResultFile(const std::string& folder, std::int32_t typeCode, bool autoRun, RunEnd end,
                     const IdentityTexts& controller, const IdentityTexts& target, std::string_view updateLog) {
    return platform::ReplaceFileAtomically(folder + std::string(kResultFileName),
                                           BuildResultFile(typeCode, autoRun, end, controller, target, updateLog));
}

bool WriteSimpleResultFile(device::HidBridge& bridge, device::HidHandle handle, const std::string& folder,
                           bool resultFailed, const WorkflowOutput& output) {
    const std::string content = BuildSimpleResultFile(ReadControllerVersionText(bridge, handle), resultFailed);
    // On a failed write the previous file stays whole, and the operator sees a box with no icon.
    if (!platform::ReplaceFileAtomically(folder + std::string(kSimpleResultFileName), content)) {
        output.Box({kSimpleResultOpenFailText, kSimpleResultOpenFailCaption, platform::BoxIcon::None, false});
        return false;
    }
    return true;
}

void RemoveResultFiles(const std::string& folder) {
    for (std::string_view name : {kResultFileName, kSimpleResultFileName, kResultJsonFileName}) {
        // The error_code overload keeps a missing file or a failed removal from throwing, and each
        // name is tried regardless of the others.
        std::error_code ignored;
        std::filesystem::remove(folder + std::string(name), ignored);
    }
}

bool WriteRegisterLog(const std::string& folder, const platform::Clock& clock, const RegisterFile& log,
                      const WorkflowOutput& output) {
    const RegisterFileBytes bytes = EncodeRegisterFile(log);
    const std::string path = folder + RegisterLogName(clock.Now());
    // The byte array is viewed as chars without copying, so all 1028 bytes are written, zeros
    // included.
    if (!platform::ReplaceFileAtomically(
            path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()))) {
        output.Debug(kRegisterLogFailLine);
        return false;
    }
    output.Debug(kRegisterLogDoneLine);
    return true;
}

}  // namespace overta::workflow
