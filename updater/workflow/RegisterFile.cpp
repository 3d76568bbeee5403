/*
 * Converts between the 1028-byte register file and RegisterFile. Parsing and encoding use the same
 * two table helpers and the same fixed offsets, so a file encoded here parses back to the same
 * tables and check words.
 */
#include "updater/workflow/RegisterFile.h"

#include "platform/LittleEndian.h"

namespace overta::workflow {

namespace {

// Word i of the table is file word kFirstIndex + i, two bytes each from imageOffset; a table
// starting at index 64 therefore reads its first word at byte 128 of its image.
template <typename Table>
Table ReadTable(std::span<const std::uint8_t> bytes, std::size_t imageOffset) {
    Table table;
    for (std::size_t i = 0; i < table.words.size(); ++i) {
        table.words[i] = platform::GetU16(bytes, imageOffset + 2 * (Table::kFirstIndex + i));
    }
    return table;
}

template <typename Table>
void WriteTable(std::span<std::uint8_t> bytes, std::size_t imageOffset, const Table& table) {
    for (std::size_t i = 0; i < table.words.size(); ++i) {
        platform::PutU16(bytes, imageOffset + 2 * (Table::kFirstIndex + i), table.words[i]);
    }
}

}  // namespace

std::optional<RegisterFile> ParseRegisterFile(std::span<const std::uint8_t> bytes) {
    // The size is checked before any read, so the GetU16 calls below never run past the end of a
    // short span.
    if (bytes.size() < kRegisterFileSize) {
        return std::nullopt;
    }
    RegisterFile file;
    file.parameters = ReadTable<ParameterWordTable>(bytes, kRegisterParameterImageOffset);
    file.frequencies = ReadTable<FrequencyTable>(bytes, kRegisterFrequencyImageOffset);
    file.checkWords.parameter = platform::GetU16(bytes, kRegisterParameterCheckOffset);
    file.checkWords.frequency = platform::GetU16(bytes, kRegisterFrequencyCheckOffset);
    return file;
}

RegisterFileBytes EncodeRegisterFile(const RegisterFile& file) {
    RegisterFileBytes bytes{};
    WriteTable(bytes, kRegisterParameterImageOffset, file.parameters);
    WriteTable(bytes, kRegisterFrequencyImageOffset, file.frequencies);
    platform::PutU16(bytes, kRegisterParameterCheckOffset, file.checkWords.parameter);
    platform::PutU16(bytes, kRegisterFrequencyCheckOffset, file.checkWords.frequency);
    return bytes;
}

}  // namespace overta::workflow
