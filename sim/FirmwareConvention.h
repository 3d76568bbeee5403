// How a firmware image and the simulated controller agree on what was flashed.
//
// A real controller knows its own identity because the firmware it runs says
// so. The simulated controller works the same way: everything it reports after
// an update (type code, model, version, CRCs, kernel version) is read back from
// the records that were written into its flash, and `ovimage` writes images in
// this convention. Nothing here depends on a device or a file: bytes in, values
// out.
//
// Flash addressing
//   Every record write carries a page and a block byte and up to 32 data
//   bytes. The record lands at flash address ((page << 8) | block) * 32, so a
//   record is one 32-byte flash row and (page, block) is its row number.
//   Unwritten flash reads as 0xFF.
//
// Code area and binary CRC
//   The loader's binary check covers the code area: flash from address 0 on,
//   in address order, for the code length the host passes. The code length
//   unit depends on the loader:
//     - block-image loaders (every loader type but 1 and 21) count 32-byte
//       rows, so a 16-bit length reaches the 7168 rows of the largest image;
//     - the container loader (type 1) counts bytes, and 0 stands for 65536
//       (2048 records of 32 bytes wrap a 16-bit length to 0);
//     - the 4500 loader (type 21) takes a 32-bit byte count.
//   The CRC is CRC-16/CCITT-FALSE (polynomial 0x1021, initial value 0xFFFF,
//   no reflection, no final xor) over those bytes, skipping every row whose
//   data begins with the identity tag: the identity names the CRC of the code
//   it sits in, so it cannot be part of that CRC.
//
// Identity records
//   Two rows anywhere in flash whose data begin with the tag "OVID" followed by
//   a part number (1 or 2). An image normally carries them as its last two
//   main records, so they lie inside the code area and are erased with it.
//     part 1: [0..3] "OVID", [4] 1, [5..31] model text, NUL-padded (27 bytes)
//     part 2: [0..3] "OVID", [4] 2, [5] application type code,
//             [6] kernel version, [7..8] firmware CRC, [9..10] parameter CRC,
//             [11..12] parameter version (major in the high byte, minor in
//             the low byte), [13..31] version text, NUL-padded (19 bytes)
//   Multi-byte numbers are little-endian. A controller whose flash holds no
//   complete identity (or only one part) has no valid application.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace overta::sim {

constexpr std::size_t kFlashRowSize = 32;
constexpr std::uint8_t kErasedByte = 0xFF;

constexpr std::uint32_t FlashRowIndex(std::uint8_t page, std::uint8_t block) {
    return (std::uint32_t{page} << 8) | block;
}

// CRC-16/CCITT-FALSE, continued from `crc`.
std::uint16_t Crc16Ccitt(std::span<const std::uint8_t> bytes, std::uint16_t crc = 0xFFFF);

// The code length unit of a loader type code, and the number of code-area
// bytes a given code length stands for.
enum class CodeLengthUnit { Rows, Bytes };
CodeLengthUnit CodeLengthUnitOf(int loaderTypeCode);
std::uint32_t CodeAreaBytes(int loaderTypeCode, std::uint32_t codeLength);

constexpr std::array<std::uint8_t, 4> kIdentityTag{'O', 'V', 'I', 'D'};
constexpr std::size_t kIdentityModelBytes = 27;
constexpr std::size_t kIdentityVersionBytes = 19;

struct FirmwareIdentity {
    std::uint8_t typeCode = 0;          // application type code reported after a restart
    std::uint8_t kernelVersion = 0;
    std::uint16_t firmwareCrc = 0;
    std::uint16_t parameterCrc = 0;
    std::uint16_t parameterVersion = 0; // major << 8 | minor
    std::string model;                  // at most 27 characters are kept
    std::string version;                // at most 19 characters are kept

    bool operator==(const FirmwareIdentity&) const = default;
};

using FlashRow = std::array<std::uint8_t, kFlashRowSize>;

// Part 1 and part 2 rows of an identity. Longer texts are cut to their fields.
std::array<FlashRow, 2> EncodeIdentity(const FirmwareIdentity& identity);

// 0 when the row is no identity row, else its part number (1 or 2).
int IdentityPartOf(std::span<const std::uint8_t> row);

// The identity from its two rows; nullopt unless part 1 and part 2 are given
// in that order.
std::optional<FirmwareIdentity> DecodeIdentity(std::span<const std::uint8_t> part1,
                                               std::span<const std::uint8_t> part2);

}  // namespace overta::sim
