/*
 * Checks the 36-byte flash record from several sides. The tests cover the byte layout the encoder
 * writes and the decoder reads back, and the seeded 8-bit checksum over the 32 data bytes. They
 * also cover which record bytes that checksum covers, and how MakeFlashRecord splits a packed row
 * address and pads a short data run.
 */
#include <gtest/gtest.h>

#include <numeric>
#include <vector>

#include "updater/image/FlashRecord.h"
#include "apps/ovimage/ImageWriter.h"

namespace overta::image {
namespace {

TEST(FlashRecord, EncodesEveryFieldAtItsOffset) {
    FlashRecord record;
    record.page = 0x12;
    record.block = 0x34;
    // The data bytes become 0xA0, 0xA1, … 0xBF, all distinct, so a data run shifted by even one
    // offset fails a check.
    std::iota(record.data.begin(), record.data.end(), std::uint8_t{0xA0});
    record.checksum = 0x56;
    record.length = 0x1F;
    const FlashRecordBytes bytes = EncodeFlashRecord(record);
    EXPECT_EQ(bytes[0], 0x12);
    EXPECT_EQ(bytes[1], 0x34);
    for (std::size_t i = 0; i < 32; ++i) EXPECT_EQ(bytes[2 + i], 0xA0 + i) << i;
    EXPECT_EQ(bytes[34], 0x56);
    EXPECT_EQ(bytes[35], 0x1F);
    // The round trip needs every field, checksum and length included, to come back equal.
    EXPECT_EQ(DecodeFlashRecord(bytes), record);
}

TEST(FlashRecord, RecordChecksum8IsSeededByteSumModulo256) {
    struct Case {
        std::uint8_t fill;
        bool counting;
        std::uint8_t expected;
    };
    // The counting case sums 1 + 2 + … + 32 = 528 and adds the 0x55 seed to get 613, which is 0x65
    // after mod 256. The 0xFF case gives 0x55 + 8160 = 8245, which is 0x35.
    const Case cases[] = {
        {0x00, false, 0x55},  // seed only
        {0xFF, false, 0x35},  // (0x55 + 32 * 255) mod 256
        {0x01, true, 0x65},   // 0x55 + 1 + 2 + ... + 32 = 613
    };
    for (const Case& c : cases) {
        std::array<std::uint8_t, 32> data{};
        for (std::size_t i = 0; i < data.size(); ++i) data[i] = c.counting ? static_cast<std::uint8_t>(i + 1) : c.fill;
        EXPECT_EQ(RecordChecksum8(data), c.expected) << int{c.fill};
    }
    // Every byte position counts once, whatever its value.
    for (std::uint32_t seed = 1; seed <= 64; ++seed) {
        // Seeds 1..64 give varied data, and the reference sum is kept in an unsigned and masked to
        // 8 bits at the end.
        const std::vector<std::uint8_t> bytes = PatternBytes(32, seed);
        std::array<std::uint8_t, 32> data{};
        std::copy(bytes.begin(), bytes.end(), data.begin());
        unsigned sum = 0x55;
        for (std::uint8_t b : data) sum += b;
        EXPECT_EQ(RecordChecksum8(data), sum & 0xFF) << seed;
    }
}

TEST(FlashRecord, ChecksumMatchLooksOnlyAtTheDataBytes) {
    FlashRecordBytes bytes = EncodeFlashRecord(MakeFlashRecord(0x0102, std::array<std::uint8_t, 3>{1, 2, 3}));
    EXPECT_TRUE(RecordChecksumMatches(bytes));
    // The data bytes sit at offsets 2..33, so flipping page byte 0 and length byte 35 changes
    // nothing the checksum compares.
    bytes[0] ^= 0xFF;  // page and length are not covered
    bytes[35] ^= 0xFF;
    EXPECT_TRUE(RecordChecksumMatches(bytes));
    // Byte 33 is the last data byte, and flipping its low bit moves the sum by one.
    bytes[33] ^= 0x01;
    EXPECT_FALSE(RecordChecksumMatches(bytes));
}

TEST(FlashRecord, MakeFlashRecordPadsWithErasedBytesAndSplitsTheRow) {
    // The high byte of 0x1C05 becomes the page and the low byte the block. The two data bytes are
    // followed by 30 erased 0xFF bytes, and the length is the full 32, not the 2 supplied.
    const FlashRecord record = MakeFlashRecord(0x1C05, std::array<std::uint8_t, 2>{7, 8});
    EXPECT_EQ(record.page, 0x1C);
    EXPECT_EQ(record.block, 0x05);
    EXPECT_EQ(record.data[0], 7);
    EXPECT_EQ(record.data[1], 8);
    for (std::size_t i = 2; i < 32; ++i) EXPECT_EQ(record.data[i], 0xFF);
    EXPECT_EQ(record.length, 32);
    EXPECT_EQ(record.checksum, RecordChecksum8(record.data));
}

}  // namespace
}  // namespace overta::image
