// The register file: one 1028-byte layout for the reference file the
// register check compares against and for the register log it leaves when
// the controller differs, so a register log can serve as a reference file.
//
//   0     512  parameter word table image: word i at 2i, i = 0..255;
//              only words 64..254 are compared
//   512   512  frequency table (table 122) image: word i at 512 + 2i;
//              only words 0..254 are compared
//   1024  2    expected check word of the parameter word table
//   1026  2    expected check word of the frequency table
// All words little-endian.
//
// A register log holds the controller's tables as read (the words outside
// the compared ranges are 0, word 255 included) and the check words of the
// reference file, not the controller's.
//
// A file shorter than 1028 bytes is not a reference: ParseRegisterFile
// refuses it. Whatever filled the missing part (zeros, stale bytes) would be
// written into the controller as its parameters, so a cut-off file must never
// get as far as a comparison. Bytes after the first 1028 are ignored.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "parameters/ParameterTables.h"

namespace overta::workflow {

inline constexpr std::size_t kRegisterParameterImageOffset = 0;
inline constexpr std::size_t kRegisterFrequencyImageOffset = 512;
inline constexpr std::size_t kRegisterParameterCheckOffset = 1024;
inline constexpr std::size_t kRegisterFrequencyCheckOffset = 1026;
inline constexpr std::size_t kRegisterFileSize = 1028;

// The two check words of a reference file, parameter table first.
struct ReferenceCheckWords {
    std::uint16_t parameter = 0;
    std::uint16_t frequency = 0;

    friend bool operator==(const ReferenceCheckWords&, const ReferenceCheckWords&) = default;
};

struct RegisterFile {
    ParameterWordTable parameters;   // words 64..254
    FrequencyTable frequencies;      // words 0..254
    ReferenceCheckWords checkWords;

    friend bool operator==(const RegisterFile&, const RegisterFile&) = default;
};

using RegisterFileBytes = std::array<std::uint8_t, kRegisterFileSize>;

// nullopt when `bytes` is shorter than kRegisterFileSize.
std::optional<RegisterFile> ParseRegisterFile(std::span<const std::uint8_t> bytes);

// The register log: the tables at their indices, every other word 0, then
// the reference check words.
RegisterFileBytes EncodeRegisterFile(const RegisterFile& file);

}  // namespace overta::workflow
