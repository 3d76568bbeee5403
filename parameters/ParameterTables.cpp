/*
 * Converts both word tables to and from 512-byte images through one template pair, keyed on each
 * table's kFirstIndex. Decoding reads only the data range and ignores the stored check word.
 * Encoding zero-fills the image, writes the data range, then writes a freshly computed check word
 * at index 255. TableImageCheckWord returns the stored word, so callers can compare it with
 * CheckWord().
 */
#include "parameters/ParameterTables.h"

#include "platform/LittleEndian.h"

namespace overta {

namespace {

template <typename Table>
Table DecodeTable(std::span<const std::uint8_t, kTableImageSize> image) {
    Table table;
    for (std::size_t i = 0; i < table.words.size(); ++i) {
        // Word i sits at byte 2·(first + i): parameter word 0 (index 64) is at byte 128, and
        // frequency word 0 is at byte 0.
        table.words[i] = platform::GetU16(image, 2 * (Table::kFirstIndex + i));
    }
    return table;
}

template <typename Table>
TableImage EncodeTable(const Table& table) {
    TableImage image{};
    for (std::size_t i = 0; i < table.words.size(); ++i) {
        platform::PutU16(image, 2 * (Table::kFirstIndex + i), table.words[i]);
    }
    // Written last, so index 255 always holds the sum of this table's own words, never a value
    // carried over from a decoded image.
    platform::PutU16(image, 2 * kTableCheckIndex, table.CheckWord());
    return image;
}

}  // namespace

std::uint16_t TableCheckWord(std::span<const std::uint16_t> words) {
    std::uint16_t sum = kTableCheckSeed;
    // Seeded at 0xAA55; the cast wraps each addition modulo 65536.
    for (std::uint16_t word : words) {
        sum = static_cast<std::uint16_t>(sum + word);
    }
    return sum;
}

ParameterWordTable DecodeParameterWordTable(std::span<const std::uint8_t, kTableImageSize> image) {
    return DecodeTable<ParameterWordTable>(image);
}

TableImage EncodeParameterWordTable(const ParameterWordTable& table) {
    return EncodeTable(table);
}

FrequencyTable DecodeFrequencyTable(std::span<const std::uint8_t, kTableImageSize> image) {
    return DecodeTable<FrequencyTable>(image);
}

TableImage EncodeFrequencyTable(const FrequencyTable& table) {
    return EncodeTable(table);
}

std::uint16_t TableImageCheckWord(std::span<const std::uint8_t, kTableImageSize> image) {
    return platform::GetU16(image, 2 * kTableCheckIndex);
}

}  // namespace overta
