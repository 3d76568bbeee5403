/*
 * Compares the controller's parameter and frequency tables with a reference register file in the
 * program folder, and writes the file's tables back when they differ. CheckRegisters reads both
 * tables into the caller's copies, loads the reference through ReadReferenceFile, and compares
 * check words and data words. On a difference it logs the controller's copies, rewrites only the
 * tables that differ, resets the firmware and reads back each rewritten table's check word.
 */
#include "updater/workflow/RegisterCheck.h"

#include <optional>

#include "platform/WholeFile.h"

#include "parameters/AfeDeviceIo.h"
#include "updater/workflow/ResultFiles.h"

namespace overta::workflow {

namespace {

// The data range of a table in the page copy and in the file must agree word
// for word; the words outside it are not compared.
template <typename Table>
bool TablesEqual(const Table& controller, const Table& reference) {
    return controller.words == reference.words;
}

}  // namespace

ReferenceFileRead ReadReferenceFile(const std::string& path) {
    ReferenceFileRead result;
    if (path.empty()) return result;
    // A file that cannot be opened (missing, a folder, a FIFO, no read
    // permission) is "not found"; one whose read fails part way is refused
    // like a short file: a half-read reference must never rewrite tables.
    const platform::FileRead read = platform::ReadFile(path, kRegisterFileSize);
    if (read.outcome == platform::FileRead::Outcome::Missing ||
        read.outcome == platform::FileRead::Outcome::NotOpened)
        return result;
    // The parsed file comes from the bytes as read; any failure of ParseRegisterFile is reported
    // as Short.
    const auto* data = reinterpret_cast<const std::uint8_t*>(read.bytes.data());
    const std::optional<RegisterFile> file = ParseRegisterFile(std::span<const std::uint8_t>(data, read.bytes.size()));
    if (!file) {
        result.status = ReferenceFileRead::Status::Short;
        return result;
    }
    result.status = ReferenceFileRead::Status::Read;
    result.file = *file;
    return result;
}

bool CheckRegisters(const RegisterCheckContext& context, const RegisterCopies& copies) {
    device::HidBridge& bridge = context.bridge;
    const WorkflowOutput& output = context.output;

    const WordTableRead parameterRead = ReadParameterWordTable(bridge, context.handle, copies.parameters);
    // Writes one debugger line, and calls the pause callback when one is set, for each parameter
    // word that could not be read.
    for (std::size_t i = 0; i < parameterRead.unreadIndices.size(); ++i) {
        output.Debug(kLoadParameterFailLine);
        if (context.pause) context.pause();
    }
    const WordTableRead frequencyRead = ReadFrequencyTable(bridge, context.handle, copies.frequencies);

    // With no reference name, the default result goes through the same status checks as a file
    // that could not be opened.
    const ReferenceFileRead reference =
        context.referenceName.empty() ? ReferenceFileRead{}
                                      : ReadReferenceFile(context.programFolder + context.referenceName);
    if (reference.status == ReferenceFileRead::Status::Missing) {
        output.Debug(kCompareFileNotFoundLine);
        return true;
    }
    if (reference.status == ReferenceFileRead::Status::Short) {
        output.Debug(kCompareFileShortLine);
        output.Box({kCompareFileShortText, kRegisterCheckCaption, platform::BoxIcon::Error, true});
        return false;
    }
    const RegisterFile& file = reference.file;
    copies.referenceCheckWords = file.checkWords;

    bool checkWordsEqual = true;
    if (parameterRead.checkWord != file.checkWords.parameter) {
        output.Debug(kParamCrcFailLine);
        checkWordsEqual = false;
    }
    if (frequencyRead.checkWord != file.checkWords.frequency) {
        output.Debug(kFreqCrcFailLine);
        checkWordsEqual = false;
    }
    // A table with any unread word counts as different even when the words that were read match,
    // so it is rewritten from the file.
    const bool parametersEqual =
        parameterRead.unreadIndices.empty() && TablesEqual(copies.parameters, file.parameters);
    const bool frequenciesEqual =
        frequencyRead.unreadIndices.empty() && TablesEqual(copies.frequencies, file.frequencies);

    // When only the check words differ, the comparison still fails: the log is written and the
    // firmware reset, but no table is rewritten and neither read-back runs, so the result is true.
    if (checkWordsEqual && parametersEqual && frequenciesEqual) {
        output.Debug(kComparePassLine);
        return true;
    }

    output.Debug(kCompareFailLine);
    WriteRegisterLog(context.programFolder, context.clock,
                     RegisterFile{copies.parameters, copies.frequencies, copies.referenceCheckWords}, output);

    // The check word is computed from the file's words and written after the data, so that the
    // table and its check word agree when the firmware resets.
    const std::uint16_t parameterSum = file.parameters.CheckWord();
    if (!parametersEqual) {
        for (std::size_t i = 0; i < file.parameters.words.size(); ++i) {
            bridge.DevWriteParameter(context.handle, ParameterWordTable::kFirstIndex + static_cast<int>(i),
                                     file.parameters.words[i]);
        }
        bridge.DevWriteParameter(context.handle, kTableCheckIndex, parameterSum);
    }
    const std::uint16_t frequencySum = file.frequencies.CheckWord();
    if (!frequenciesEqual) {
        for (std::size_t i = 0; i < file.frequencies.words.size(); ++i) {
            bridge.DevWriteTableWord(context.handle, kFrequencyTableNumber,
                                     FrequencyTable::kFirstIndex + static_cast<int>(i), file.frequencies.words[i]);
        }
        bridge.DevWriteTableWord(context.handle, kFrequencyTableNumber, kTableCheckIndex, frequencySum);
    }

    // The reset comes before the read-back, so a table that the firmware replaced at the reset
    // shows up as a check word other than the one written.
    bridge.ResetDevFirmware(context.handle);

    if (!parametersEqual) {
        // The individual word writes are not checked; this read-back of the check word is the only
        // test that the new table held.
        std::uint16_t written = 0;
        if (bridge.DevReadParameter(context.handle, kTableCheckIndex, &written) == 0 || written != parameterSum) {
            output.Debug(kUpdateParamFailLine);
            output.Box({kUpdateParamFailText, kRegisterCheckCaption, platform::BoxIcon::Error, true});
            return false;
        }
    }
    if (!frequenciesEqual) {
        std::uint16_t written = 0;
        if (bridge.DevReadTableWord(context.handle, kFrequencyTableNumber, kTableCheckIndex, &written) == 0 ||
            written != frequencySum) {
            output.Debug(kUpdateFreqFailLine);
            output.Box({kUpdateFreqFailText, kRegisterCheckCaption, platform::BoxIcon::Error, true});
            return false;
        }
    }
    return true;
}

}  // namespace overta::workflow
