// FlashRecord: the 36-byte unit of every firmware image file and of every
// record write to the controller's loader.
//
//   offset 0   page number
//   offset 1   block number
//   offset 2   32 data bytes
//   offset 34  record checksum, RecordChecksum8 of the 32 data bytes
//   offset 35  data length: how many data bytes are programmed (0..32)
//
// Images keep their records as raw 36-byte rows (FlashRecordBytes) so that a
// reader can move a whole run of records in one copy; FlashRecord is the
// decoded value for code that wants the fields.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace overta::image {

constexpr std::size_t kFlashRecordSize = 36;
constexpr std::size_t kFlashRecordDataSize = 32;
constexpr std::size_t kFlashRecordPageAt = 0;
constexpr std::size_t kFlashRecordBlockAt = 1;
constexpr std::size_t kFlashRecordDataAt = 2;
constexpr std::size_t kFlashRecordChecksumAt = 34;
constexpr std::size_t kFlashRecordLengthAt = 35;
constexpr std::uint8_t kRecordChecksumSeed = 0x55;
static_assert(kFlashRecordDataAt + kFlashRecordDataSize == kFlashRecordChecksumAt);
static_assert(kFlashRecordLengthAt + 1 == kFlashRecordSize);

using FlashRecordBytes = std::array<std::uint8_t, kFlashRecordSize>;

struct FlashRecord {
    std::uint8_t page = 0;
    std::uint8_t block = 0;
    std::array<std::uint8_t, kFlashRecordDataSize> data{};
    std::uint8_t checksum = 0;
    std::uint8_t length = 0;

    bool operator==(const FlashRecord&) const = default;
};

// (0x55 + the sum of the 32 data bytes) modulo 256.
std::uint8_t RecordChecksum8(std::span<const std::uint8_t, kFlashRecordDataSize> data);

// The checksum a record should carry, taken from its data bytes.
std::uint8_t RecordChecksum8Of(std::span<const std::uint8_t, kFlashRecordSize> record);

// True when byte 34 matches the data bytes.
bool RecordChecksumMatches(std::span<const std::uint8_t, kFlashRecordSize> record);

FlashRecordBytes EncodeFlashRecord(const FlashRecord& record);
FlashRecord DecodeFlashRecord(std::span<const std::uint8_t, kFlashRecordSize> bytes);

// A record at flash row (page, block) holding `data` (at most 32 bytes; the
// rest of the row is padded with the erased byte 0xFF), with its checksum and
// a data length of 32 so that the whole row is programmed.
FlashRecord MakeFlashRecord(std::uint16_t row, std::span<const std::uint8_t> data);

}  // namespace overta::image
