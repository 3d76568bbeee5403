/*
 * Converts firmware flash records between the raw 36-byte row and the decoded FlashRecord, and
 * computes the 8-bit checksum over a row's 32 data bytes. RecordChecksum8 computes the sum itself.
 * RecordChecksum8Of and RecordChecksumMatches apply it to a raw row, and MakeFlashRecord uses it
 * to fill in a new record. Encoding and decoding only move fields to and from their fixed offsets.
 */
#include "updater/image/FlashRecord.h"

#include <algorithm>
#include <cstring>

namespace overta::image {

std::uint8_t RecordChecksum8(std::span<const std::uint8_t, kFlashRecordDataSize> data) {
    // Every extension record is checked on each read of an image, so the 32
    // bytes are summed 8 at a time: even and odd bytes in four 16-bit lanes
    // (at most 8 x 255 per lane), then the lanes folded.
    constexpr std::uint64_t kEvenBytes = 0x00FF00FF00FF00FFull;
    std::uint64_t lanes = 0;
    for (std::size_t i = 0; i < kFlashRecordDataSize; i += 8) {
        std::uint64_t word;
        std::memcpy(&word, data.data() + i, 8);
        lanes += (word & kEvenBytes) + ((word >> 8) & kEvenBytes);
    }
    // Folding adds the upper lanes onto the lower ones until the low 16 bits hold the whole sum
    // (at most 32 x 255 = 8160, so no carry is lost); only the low 8 bits are kept afterwards.
    lanes += lanes >> 32;
    lanes += lanes >> 16;
    // Example: 32 bytes of 0xFF sum to 8160; 0x55 + 8160 = 8245, and 8245 mod 256 = 53, which is
    // 0x35.
    return static_cast<std::uint8_t>((kRecordChecksumSeed + lanes) & 0xFF);
}

std::uint8_t RecordChecksum8Of(std::span<const std::uint8_t, kFlashRecordSize> record) {
    return RecordChecksum8(record.subspan<kFlashRecordDataAt, kFlashRecordDataSize>());
}

bool RecordChecksumMatches(std::span<const std::uint8_t, kFlashRecordSize> record) {
    return record[kFlashRecordChecksumAt] == RecordChecksum8Of(record);
}

FlashRecordBytes EncodeFlashRecord(const FlashRecord& record) {
    FlashRecordBytes bytes{};
    bytes[kFlashRecordPageAt] = record.page;
    bytes[kFlashRecordBlockAt] = record.block;
    std::copy(record.data.begin(), record.data.end(), bytes.begin() + kFlashRecordDataAt);
    bytes[kFlashRecordChecksumAt] = record.checksum;
    bytes[kFlashRecordLengthAt] = record.length;
    return bytes;
}

FlashRecord DecodeFlashRecord(std::span<const std::uint8_t, kFlashRecordSize> bytes) {
    FlashRecord record;
    record.page = bytes[kFlashRecordPageAt];
    record.block = bytes[kFlashRecordBlockAt];
    // Byte 34 is taken as stored and is not recomputed, so a caller that needs a verified record
    // calls RecordChecksumMatches on the raw row.
    std::copy_n(bytes.begin() + kFlashRecordDataAt, kFlashRecordDataSize, record.data.begin());
    record.checksum = bytes[kFlashRecordChecksumAt];
    record.length = bytes[kFlashRecordLengthAt];
    return record;
}

FlashRecord MakeFlashRecord(std::uint16_t row, std::span<const std::uint8_t> data) {
    FlashRecord record;
    // The row's high byte becomes the page and its low byte the block, so row 0x0123 gives page
    // 0x01 and block 0x23.
    record.page = static_cast<std::uint8_t>(row >> 8);
    record.block = static_cast<std::uint8_t>(row & 0xFF);
    record.data.fill(0xFF);
    // Data past 32 bytes is dropped, and shorter data leaves the 0xFF padding in place. Empty data
    // therefore gives a row of 0xFF with checksum 0x35.
    std::copy_n(data.begin(), std::min(data.size(), kFlashRecordDataSize), record.data.begin());
    record.checksum = RecordChecksum8(record.data);
    // The length is 32 whatever data size was given.
    record.length = static_cast<std::uint8_t>(kFlashRecordDataSize);
    return record;
}

}  // namespace overta::image
