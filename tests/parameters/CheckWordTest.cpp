// The check words of the parameter records, with their length limits.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "parameters/AfeParameterBlock.h"
#include "parameters/AfeSection0Block.h"
#include "parameters/ByteSum16.h"
#include "platform/LittleEndian.h"

namespace overta {
namespace {

// A seed, the bytes to add and the expected 16-bit sum.
struct SumCase {
    std::uint16_t seed;
    std::vector<std::uint8_t> data;
    std::uint16_t expected;
};

class ByteSum16Test : public ::testing::TestWithParam<SumCase> {};

TEST_P(ByteSum16Test, SeedPlusUnsignedBytesModulo65536) {
    EXPECT_EQ(ByteSum16(GetParam().seed, GetParam().data), GetParam().expected);
}

// Bytes add as unsigned values and the total wraps modulo 65536. For example 0xFFFF + 1 gives 0,
// 0xAA55 + 0xAB + 0x55 gives 0xAB55, and 0xFFF0 + 0x1FE gives 0x01EE.
INSTANTIATE_TEST_SUITE_P(
    Cases, ByteSum16Test,
    ::testing::Values(SumCase{0x55, {}, 0x55}, SumCase{0, {1, 2, 3}, 6},
                      SumCase{0x55, {0xFF, 0x80}, 0x55 + 0xFF + 0x80},
                      SumCase{0xFFFF, {1}, 0x0000}, SumCase{0xAA55, {0xAB, 0x55}, 0xAB55},
                      SumCase{0xFFF0, std::vector<std::uint8_t>(2, 0xFF), 0x01EE}));

// Passing one sum as the seed of the next equals summing the joined bytes, so a sum can be built
// in pieces.
TEST(ByteSum16Test, RunningSeedContinuesTheSum) {
    const std::vector<std::uint8_t> a{0x10, 0xF0, 0x33};
    const std::vector<std::uint8_t> b{0xFE, 0x01};
    std::vector<std::uint8_t> ab = a;
    ab.insert(ab.end(), b.begin(), b.end());
    EXPECT_EQ(ByteSum16(ByteSum16(0x55, a), b), ByteSum16(0x55, ab));
}

// Bytes 4..L-1 hold 1 and every byte from L on holds 0xFF, so the expected
// sum is 0x55 + L - 4 and any byte read past L shows in the result.
AfeBlockBytes BlockWithLength(std::uint16_t length) {
    AfeBlockBytes bytes;
    bytes.fill(0xFF);
    // The bound on the array size lets lengths past 2048 still build a block.
    for (std::size_t i = 4; i < length && i < bytes.size(); ++i) bytes[i] = 1;
    platform::PutU16(bytes, kAfeLength, length);
    platform::PutU16(bytes, kAfeCheckWord, 0xBEEF);  // never part of the sum
    return bytes;
}

struct LengthCase {
    std::uint16_t length;
    std::uint16_t expected;
};

class AfeBlockCheckWordTest : public ::testing::TestWithParam<LengthCase> {};

TEST_P(AfeBlockCheckWordTest, SumsBytesFourToLength) {
    EXPECT_EQ(AfeBlockCheckWord(BlockWithLength(GetParam().length)), GetParam().expected)
        << "L = " << GetParam().length;
}

// Only lengths 4 to 2046 are summed, and 4 gives just the seed 0x55 because the range is empty.
// Lengths below 4, and from 2047 up, give 0 whatever the bytes hold.
INSTANTIATE_TEST_SUITE_P(Lengths, AfeBlockCheckWordTest,
                         ::testing::Values(LengthCase{0, 0}, LengthCase{3, 0}, LengthCase{4, 0x55},
                                           LengthCase{5, 0x56}, LengthCase{100, 0x55 + 96},
                                           LengthCase{2046, 0x55 + 2042}, LengthCase{2047, 0},
                                           LengthCase{2048, 0}, LengthCase{0xFFFF, 0}));

// All summed bytes are 0xFF: 0x55 + 2042 * 255 = 520795, which wraps to 62043 (0xF25B). The length
// and check-word bytes are not part of the sum.
TEST(AfeBlockCheckWordTest, WrapsModulo65536) {
    AfeBlockBytes bytes;
    bytes.fill(0xFF);
    platform::PutU16(bytes, kAfeLength, 2046);
    EXPECT_EQ(AfeBlockCheckWord(bytes), (0x55 + 2042 * 0xFF) % 65536);
}

// For a length out of range, only a stored check word of 0 passes. In range, the stored word must
// equal the sum, and changing byte 2045, the last one summed, breaks it.
TEST(AfeBlockCheckWordTest, OutOfRangeLengthIsAcceptedOnlyWithCheckWordZero) {
    AfeBlockBytes bytes = BlockWithLength(0xFFFF);
    EXPECT_FALSE(AfeBlockCheckWordValid(bytes));
    platform::PutU16(bytes, kAfeCheckWord, 0);
    EXPECT_TRUE(AfeBlockCheckWordValid(bytes));

    bytes = BlockWithLength(2046);
    platform::PutU16(bytes, kAfeCheckWord, 0x55 + 2042);
    EXPECT_TRUE(AfeBlockCheckWordValid(bytes));
    bytes[2045] = 2;  // last summed byte
    EXPECT_FALSE(AfeBlockCheckWordValid(bytes));
}

// Words at 8..511 hold `word`; the length field and bytes 4..7 hold other
// values that must not enter the sum.
Section0Bytes Section0With(std::uint16_t length, std::uint16_t word) {
    Section0Bytes bytes;
    bytes.fill(0x77);
    for (std::size_t at = 8; at < bytes.size(); at += 2) platform::PutU16(bytes, at, word);
    platform::PutU16(bytes, kSection0Length, length);
    platform::PutU16(bytes, kSection0CheckWordOffset, 0x1234);
    return bytes;
}

struct Section0Case {
    std::uint16_t length;
    std::uint16_t word;
    std::uint16_t expected;
};

class Section0CheckWordTest : public ::testing::TestWithParam<Section0Case> {};

TEST_P(Section0CheckWordTest, SumsAllWordsFromEightWhenLengthInRange) {
    EXPECT_EQ(Section0CheckWord(Section0With(GetParam().length, GetParam().word)), GetParam().expected)
        << "length " << GetParam().length;
}

// For any length from 4 to 510 the sum covers all 252 words from byte 8 to 511; the length only
// gates the sum. Lengths 3 and 511 or more give 0. For example 252 * 0x0102 + 0x55 = 65101 =
// 0xFE4D.
INSTANTIATE_TEST_SUITE_P(
    Lengths, Section0CheckWordTest,
    ::testing::Values(Section0Case{3, 1, 0}, Section0Case{4, 1, 0x55 + 252},
                      Section0Case{10, 1, 0x55 + 252}, Section0Case{510, 1, 0x55 + 252},
                      Section0Case{511, 1, 0}, Section0Case{0xFFFF, 1, 0},
                      Section0Case{4, 0x0102, (0x55 + 252 * 0x0102) % 65536},
                      Section0Case{510, 0xFFFF, (0x55 + 252 * 0xFFFF) % 65536}));

// Only the final word at byte 510 is non-zero, so the sum 0x55 + 0x100 = 0x0155 shows that word is
// included. The stored 0x1234 fails validation until 0x0155 is written in its place.
TEST(Section0CheckWordTest, LastWordCountsAndStoredWordIsCompared) {
    Section0Bytes bytes = Section0With(8, 0);
    platform::PutU16(bytes, 510, 0x0100);
    EXPECT_EQ(Section0CheckWord(bytes), 0x0155);
    EXPECT_FALSE(Section0CheckWordValid(bytes));
    platform::PutU16(bytes, kSection0CheckWordOffset, 0x0155);
    EXPECT_TRUE(Section0CheckWordValid(bytes));
}

}  // namespace
}  // namespace overta
