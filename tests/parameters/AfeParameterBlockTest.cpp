/*
 * Tests decoding and encoding of the 2048-byte AFE parameter block, its 81-byte frequency records
 * and the 512-byte section 0 block. The fields are little-endian at fixed offsets, with twenty
 * frequency records laid end to end from 0x1AB. Decode keeps the raw bytes, and encode writes the
 * decoded fields back over them. As a result an unchanged block round-trips exactly, and a changed
 * field alters only its own bytes. Counts are stored as read, and their accessors clamp them to
 * the array sizes.
 */
#include "parameters/AfeParameterBlock.h"

#include <gtest/gtest.h>

#include "parameters/AfeSection0Block.h"
#include "parameters/FrequencyRecord.h"

namespace overta {
namespace {

// Every byte different from its neighbours, so a field read from the wrong
// offset or in the wrong byte order shows.
AfeBlockBytes PatternBlock() {
    AfeBlockBytes bytes;
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 7 + 3);
    return bytes;
}

TEST(AfeParameterBlockTest, DecodesFieldsAtTheirOffsetsLittleEndian) {
    // Every other byte is zero, so each expected field value can come only from the bytes set
    // here.
    AfeBlockBytes bytes{};
    // 0x34 then 0x12 must read as 0x1234, which proves little-endian order.
    bytes[0x000] = 0x34; bytes[0x001] = 0x12;
    bytes[0x002] = 0xCD; bytes[0x003] = 0xAB;
    bytes[0x005] = 3;
    bytes[0x008] = 0x13;
    bytes[0x00F] = 4; bytes[0x010] = 3; bytes[0x011] = 20;
    // Channel ranges are byte pairs. txRanges start at 0x16 (index 2 at 0x1A), and rxRanges follow
    // from 0x1C (index 3 at 0x22).
    bytes[0x016] = 0; bytes[0x017] = 11; bytes[0x01A] = 24; bytes[0x01B] = 35;
    bytes[0x01C] = 1; bytes[0x01D] = 43; bytes[0x022] = 7; bytes[0x023] = 9;
    bytes[0x024] = 0xA0; bytes[0x02A] = 0xA6;
    // referenceLevel and the rxLevels from 0x2E are signed 16-bit values, so 0xFC18 reads as
    // -1000. rxLevels[3] sits at 0x2E + 6 = 0x34.
    bytes[0x02C] = 0x18; bytes[0x02D] = 0xFC;  // -1000
    bytes[0x02E] = 0xE8; bytes[0x02F] = 0x03;  // 1000
    bytes[0x034] = 0xFF; bytes[0x035] = 0x7F;  // 32767
    bytes[0x03D] = 200;
    // The edgeReferences start at 0x52, two bytes each, so index 3 is at 0x58.
    bytes[0x052] = 0x00; bytes[0x053] = 0x80;  // -32768
    bytes[0x058] = 0x05;
    bytes[0x192] = 0x21; bytes[0x195] = 0x24;
    // Records are 81 bytes apart, so record 19 starts at 0x1AB + 1539.
    const std::size_t last = 0x1AB + 81 * 19;
    // A record begins with clock code, multiplier, waveform code and difference shift. Its
    // four-byte sub-steps start at byte 8.
    bytes[0x1AB] = 0x11; bytes[0x1AB + 1] = 0x0B; bytes[0x1AB + 2] = 0x8C; bytes[0x1AB + 3] = 4;
    bytes[0x1AB + 8] = 0xC1; bytes[0x1AB + 9] = 0xC2; bytes[0x1AB + 10] = 0xC3; bytes[0x1AB + 11] = 0xC4;
    bytes[last] = 0x99;
    // Sub-step 6 starts at 8 + 24 within the record, and baseGain is its fourth byte.
    bytes[last + 8 + 4 * 6 + 3] = 0x5A;

    const AfeParameterBlock block = DecodeAfeParameterBlock(bytes);
    EXPECT_EQ(block.length, 0x1234);
    EXPECT_EQ(block.checkWord, 0xABCD);
    EXPECT_EQ(block.version, 3);
    EXPECT_EQ(block.flags, 0x13);
    EXPECT_EQ(block.rxChipCount, 4);
    EXPECT_EQ(block.txChipCount, 3);
    EXPECT_EQ(block.frequencyCount, 20);
    EXPECT_EQ(block.txRanges[0], (ChannelRange{0, 11}));
    EXPECT_EQ(block.txRanges[2], (ChannelRange{24, 35}));
    EXPECT_EQ(block.rxRanges[0], (ChannelRange{1, 43}));
    EXPECT_EQ(block.rxRanges[3], (ChannelRange{7, 9}));
    EXPECT_EQ(block.scanSelectors[0], 0xA0);
    EXPECT_EQ(block.scanSelectors[6], 0xA6);
    EXPECT_EQ(block.referenceLevel, -1000);
    EXPECT_EQ(block.rxLevels[0], 1000);
    EXPECT_EQ(block.rxLevels[3], 32767);
    EXPECT_EQ(block.excitationAmplitude, 200);
    EXPECT_EQ(block.edgeReferences[0], -32768);
    EXPECT_EQ(block.edgeReferences[3], 5);
    EXPECT_EQ(block.gainCodes[0], 0x21);
    EXPECT_EQ(block.gainCodes[3], 0x24);
    EXPECT_EQ(block.records[0].clockCode, 0x11);
    EXPECT_EQ(block.records[0].multiplier, 0x0B);
    EXPECT_EQ(block.records[0].waveformCode, 0x8C);
    EXPECT_EQ(block.records[0].differenceShift, 4);
    EXPECT_EQ(block.records[0].subSteps[0], (FrequencySubStep{0xC1, 0xC2, 0xC3, 0xC4}));
    EXPECT_EQ(block.records[19].clockCode, 0x99);
    EXPECT_EQ(block.records[19].subSteps[6].baseGain, 0x5A);
}

// Raw counts are kept as read. RxChips, TxChips and Frequencies clamp them to 4, 3 and 20, so 0xFF
// gives 4, 9 gives 3 and 21 gives 20. Values in range, including 0, pass through.
TEST(AfeParameterBlockTest, CountsAreBoundedToTheArrays) {
    AfeBlockBytes bytes{};
    bytes[0x00F] = 0xFF; bytes[0x010] = 9; bytes[0x011] = 21;
    AfeParameterBlock block = DecodeAfeParameterBlock(bytes);
    EXPECT_EQ(block.rxChipCount, 0xFF);  // stored as read
    EXPECT_EQ(block.RxChips(), 4u);
    EXPECT_EQ(block.TxChips(), 3u);
    EXPECT_EQ(block.Frequencies(), 20u);
    block.rxChipCount = 2;
    block.frequencyCount = 0;
    EXPECT_EQ(block.RxChips(), 2u);
    EXPECT_EQ(block.Frequencies(), 0u);
}

TEST(AfeParameterBlockTest, EncodeOfDecodeGivesTheSameBytes) {
    const AfeBlockBytes bytes = PatternBlock();
    EXPECT_EQ(EncodeAfeParameterBlock(DecodeAfeParameterBlock(bytes)), bytes);
}

// Changing fields changes exactly their bytes; everything else passes through.
TEST(AfeParameterBlockTest, EncodeWritesFieldsOverTheCarriedBytes) {
    const AfeBlockBytes original = PatternBlock();
    AfeParameterBlock block = DecodeAfeParameterBlock(original);
    // Each field changed here should move only its own bytes, as listed in expected below.
    block.flags = 0x02;
    block.gainCodes[2] = 0x7E;
    block.rxLevels[1] = -2;
    block.records[5].multiplier = 3;
    block.records[19].subSteps[6].controlA = 0x00;

    const AfeBlockBytes encoded = EncodeAfeParameterBlock(block);
    AfeBlockBytes expected = original;
    expected[0x008] = 0x02;
    expected[0x192 + 2] = 0x7E;
    // -2 is 0xFFFE, stored low byte first at rxLevels[1], which is 0x2E + 2.
    expected[0x02E + 2] = 0xFE;
    expected[0x02E + 3] = 0xFF;
    expected[0x1AB + 81 * 5 + 1] = 3;
    // Sub-step 6 of record 19 begins at 8 + 24 in the record, and controlA is its first byte.
    expected[0x1AB + 81 * 19 + 8 + 24] = 0x00;
    EXPECT_EQ(encoded, expected);
    EXPECT_EQ(DecodeAfeParameterBlock(encoded).rxLevels[1], -2);
}

// The record is 81 bytes, and the sub-steps fill bytes 8 to 35. Encoding over the same buffer
// keeps every byte outside the fields it writes, such as 4, 36 and 80.
TEST(FrequencyRecordTest, EncodeKeepsUnusedBytesAndRoundTrips) {
    std::array<std::uint8_t, kFrequencyRecordSize> bytes;
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(0x80 + i);
    const auto original = bytes;
    FrequencyRecord record = DecodeFrequencyRecord(bytes);
    EXPECT_EQ(record.subSteps[6], (FrequencySubStep{0x80 + 32, 0x80 + 33, 0x80 + 34, 0x80 + 35}));
    EncodeFrequencyRecord(record, bytes);
    EXPECT_EQ(bytes, original);

    record.waveformCode = 0x0C;
    record.subSteps[3].window = 0x01;
    EncodeFrequencyRecord(record, bytes);
    EXPECT_EQ(bytes[2], 0x0C);
    // Sub-step 3 starts at 8 + 12, and window is its third byte.
    EXPECT_EQ(bytes[8 + 12 + 2], 0x01);
    EXPECT_EQ(bytes[4], original[4]);
    EXPECT_EQ(bytes[36], original[36]);
    EXPECT_EQ(bytes[80], original[80]);
    EXPECT_EQ(DecodeFrequencyRecord(bytes), record);
}

// Section 0 keeps its length at byte 0, check word at byte 2 and feature flags at byte 8. 0xFE
// then 0x01 reads as 510, and flags 0x0204 carry both named feature bits.
TEST(AfeSection0BlockTest, DecodesAndRoundTrips) {
    Section0Bytes bytes;
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 13 + 1);
    bytes[0] = 0xFE; bytes[1] = 0x01;
    bytes[8] = 0x04; bytes[9] = 0x02;
    AfeSection0Block block = DecodeAfeSection0Block(bytes);
    EXPECT_EQ(block.length, 510);
    EXPECT_EQ(block.checkWord, static_cast<std::uint16_t>((bytes[3] << 8) | bytes[2]));
    EXPECT_EQ(block.featureFlags, 0x0204);
    EXPECT_TRUE(block.featureFlags & kSection0FeatureCalibration4);
    EXPECT_TRUE(block.featureFlags & kSection0FeatureCrcCorrection);
    EXPECT_EQ(EncodeAfeSection0Block(block), bytes);

    // Clearing the flags rewrites only bytes 8 and 9; byte 10 keeps its raw value.
    block.featureFlags = 0;
    const Section0Bytes encoded = EncodeAfeSection0Block(block);
    EXPECT_EQ(encoded[8], 0);
    EXPECT_EQ(encoded[9], 0);
    EXPECT_EQ(encoded[10], bytes[10]);
}

}  // namespace
}  // namespace overta
