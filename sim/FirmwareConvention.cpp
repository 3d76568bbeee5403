/*
 * Implements the flash convention described in FirmwareConvention.h. It provides the CRC-16 used
 * by the loader's binary check, maps a loader type code and code length to a number of code-area
 * bytes, and packs a FirmwareIdentity into two tagged 32-byte flash rows and back. EncodeIdentity
 * and DecodeIdentity reverse each other for the fields they keep, except that texts longer than
 * their field are cut and GetText stops at the first NUL. IdentityPartOf is the shared test that
 * DecodeIdentity uses to reject rows that are too short, lack the tag, or carry a part number
 * other than 1 or 2.
 */
#include "sim/FirmwareConvention.h"

#include <algorithm>

#include "platform/LittleEndian.h"

namespace overta::sim {

namespace {
constexpr std::size_t kPartByte = 4;
constexpr std::size_t kModelAt = 5;
constexpr std::size_t kTypeAt = 5;
constexpr std::size_t kKernelAt = 6;
constexpr std::size_t kFirmwareCrcAt = 7;
constexpr std::size_t kParameterCrcAt = 9;
constexpr std::size_t kParameterVersionAt = 11;
constexpr std::size_t kVersionAt = 13;
// Both text fields run exactly to the end of the 32-byte row, so a full-width PutText or GetText
// never leaves the row.
static_assert(kModelAt + kIdentityModelBytes == kFlashRowSize);
static_assert(kVersionAt + kIdentityVersionBytes == kFlashRowSize);

// Copies at most `width` bytes and writes no terminator. The field reads back NUL-padded only
// because EncodeIdentity's rows start value-initialised to zero.
void PutText(FlashRow& row, std::size_t at, std::size_t width, const std::string& text) {
    const std::size_t n = std::min(width, text.size());
    std::copy_n(text.begin(), n, row.begin() + static_cast<std::ptrdiff_t>(at));
}
// Stops at the first NUL or at the field's end, whichever comes first, so a model filling all 27
// bytes comes back with no padding. The caller must supply a row at least `at + width` long;
// DecodeIdentity ensures this through IdentityPartOf's size check.
std::string GetText(std::span<const std::uint8_t> row, std::size_t at, std::size_t width) {
    std::string text;
    for (std::size_t i = at; i < at + width && row[i] != 0; ++i) text.push_back(static_cast<char>(row[i]));
    return text;
}
}  // namespace

// Works most significant bit first. Each byte is xored into the high byte, then shifted out eight
// times, with 0x1021 xored in whenever a 1 leaves the top. Passing an earlier result as `crc`
// continues over the next span, which lets CheckCode feed flash one row at a time. An empty span
// returns `crc` unchanged. With the default 0xFFFF, the ASCII digits 1 through 9 give 0x29B1.
std::uint16_t Crc16Ccitt(std::span<const std::uint8_t> bytes, std::uint16_t crc) {
    for (std::uint8_t byte : bytes) {
        crc = static_cast<std::uint16_t>(crc ^ (byte << 8));
        for (int bit = 0; bit < 8; ++bit)
            crc = static_cast<std::uint16_t>((crc & 0x8000) ? (crc << 1) ^ 0x1021 : crc << 1);
    }
    return crc;
}

// Only loader types 1 and 21 count bytes; every other code, including an unknown one, counts rows.
CodeLengthUnit CodeLengthUnitOf(int loaderTypeCode) {
    return (loaderTypeCode == 1 || loaderTypeCode == 21) ? CodeLengthUnit::Bytes : CodeLengthUnit::Rows;
}

// For type 1, a length of 0 gives 65536 and higher bits are masked away, so 2048 records passed as
// 0 give 65536 bytes. Type 21 passes its 32-bit count through unchanged. Any other type keeps 16
// bits and multiplies by 32, so 7168 rows give 229376 bytes.
std::uint32_t CodeAreaBytes(int loaderTypeCode, std::uint32_t codeLength) {
    if (loaderTypeCode == 1) return codeLength == 0 ? 65536u : (codeLength & 0xFFFFu);
    if (loaderTypeCode == 21) return codeLength;
    return (codeLength & 0xFFFFu) * static_cast<std::uint32_t>(kFlashRowSize);
}

std::array<FlashRow, 2> EncodeIdentity(const FirmwareIdentity& id) {
    std::array<FlashRow, 2> rows{};
    // Both rows start with the tag and their part number; everything after stays zero until
    // filled, which is what pads shorter texts.
    for (std::size_t part = 0; part < 2; ++part) {
        std::copy(kIdentityTag.begin(), kIdentityTag.end(), rows[part].begin());
        rows[part][kPartByte] = static_cast<std::uint8_t>(part + 1);
    }
    PutText(rows[0], kModelAt, kIdentityModelBytes, id.model);
    rows[1][kTypeAt] = id.typeCode;
    rows[1][kKernelAt] = id.kernelVersion;
    // Stored little-endian at 7..8; DecodeIdentity reads the same offsets with GetU16.
    platform::PutU16(rows[1], kFirmwareCrcAt, id.firmwareCrc);
    platform::PutU16(rows[1], kParameterCrcAt, id.parameterCrc);
    platform::PutU16(rows[1], kParameterVersionAt, id.parameterVersion);
    PutText(rows[1], kVersionAt, kIdentityVersionBytes, id.version);
    return rows;
}

int IdentityPartOf(std::span<const std::uint8_t> row) {
    // The size check comes first, because it guards this function's read of the part byte and
    // every field read in DecodeIdentity.
    if (row.size() < kFlashRowSize) return 0;
    if (!std::equal(kIdentityTag.begin(), kIdentityTag.end(), row.begin())) return 0;
    const int part = row[kPartByte];
    return (part == 1 || part == 2) ? part : 0;
}

std::optional<FirmwareIdentity> DecodeIdentity(std::span<const std::uint8_t> part1,
                                               std::span<const std::uint8_t> part2) {
    // Order matters: passing the part 2 row first yields nullopt even when both rows are valid.
    if (IdentityPartOf(part1) != 1 || IdentityPartOf(part2) != 2) return std::nullopt;
    FirmwareIdentity id;
    id.model = GetText(part1, kModelAt, kIdentityModelBytes);
    id.typeCode = part2[kTypeAt];
    id.kernelVersion = part2[kKernelAt];
    id.firmwareCrc = platform::GetU16(part2, kFirmwareCrcAt);
    id.parameterCrc = platform::GetU16(part2, kParameterCrcAt);
    id.parameterVersion = platform::GetU16(part2, kParameterVersionAt);
    id.version = GetText(part2, kVersionAt, kIdentityVersionBytes);
    return id;
}

}  // namespace overta::sim
