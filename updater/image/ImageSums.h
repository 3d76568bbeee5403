// The check values of the image files, over raw bytes. The 16-bit sums are
// ByteSum16 (seed plus every byte, modulo 65536) with the seed each format
// names.
#pragma once

#include <cstdint>
#include <span>

namespace overta::image {

// (0xAA55 + every byte of every main record, all S + 4 bytes of each) mod 2^32.
// `sum` continues an earlier partial sum (the seed when starting).
std::uint32_t ImageChecksum32(std::span<const std::uint8_t> mainRecordBytes, std::uint32_t sum = 0xAA55);

// (0xAA44 + header bytes 0..31, each taken as a signed 8-bit value) mod 65536.
// `header` must hold at least 32 bytes.
std::uint16_t HeaderCheckWord(std::span<const std::uint8_t> header);

// ByteSum16 seeded 0xAA55 over all 36 bytes of each record of an extension
// table, in order.
std::uint16_t ExtensionTableSum(std::span<const std::uint8_t> tableRecordBytes);

// ByteSum16 seeded 0xAA55 over the code records, continued over the 30 bytes
// of descriptors 1, 2 and 3.
std::uint16_t ContainerCheckWord(std::span<const std::uint8_t> codeRecordBytes,
                                 std::span<const std::uint8_t> descriptorBytes);

// ByteSum16 seeded 0xAA55 over all 36 bytes of each record of a section.
std::uint16_t SectionSum(std::span<const std::uint8_t> sectionRecordBytes);

}  // namespace overta::image
