// The two word tables of the controller, each protected by a check word at
// index 255:
//   ParameterWordTable  parameter words (DevReadParameter), data indices 64..254
//   FrequencyTable      controller table 122 (DevReadTableWord), indices 0..254
//
// A table holds only its data range, words[i] being index first + i. As a
// 512-byte image (256 little-endian words, word n at byte 2n) a table fills
// its data range and index 255 holds its check word; the words below the
// data range are 0.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace overta {

inline constexpr int kTableCheckIndex = 255;
inline constexpr std::uint16_t kTableCheckSeed = 0xAA55;
inline constexpr std::size_t kTableImageSize = 512;
inline constexpr int kFrequencyTableNumber = 122;

// 0xAA55 plus every word, modulo 65536.
std::uint16_t TableCheckWord(std::span<const std::uint16_t> words);

struct ParameterWordTable {
    static constexpr int kFirstIndex = 64;
    static constexpr int kLastIndex = 254;
    std::array<std::uint16_t, kLastIndex - kFirstIndex + 1> words{};

    std::uint16_t CheckWord() const { return TableCheckWord(words); }
    bool operator==(const ParameterWordTable&) const = default;
};

struct FrequencyTable {
    static constexpr int kFirstIndex = 0;
    static constexpr int kLastIndex = 254;
    std::array<std::uint16_t, kLastIndex - kFirstIndex + 1> words{};

    std::uint16_t CheckWord() const { return TableCheckWord(words); }
    bool operator==(const FrequencyTable&) const = default;
};

using TableImage = std::array<std::uint8_t, kTableImageSize>;

ParameterWordTable DecodeParameterWordTable(std::span<const std::uint8_t, kTableImageSize> image);
TableImage EncodeParameterWordTable(const ParameterWordTable& table);
FrequencyTable DecodeFrequencyTable(std::span<const std::uint8_t, kTableImageSize> image);
TableImage EncodeFrequencyTable(const FrequencyTable& table);

// The check word stored at index 255 of a table image.
std::uint16_t TableImageCheckWord(std::span<const std::uint8_t, kTableImageSize> image);

}  // namespace overta
