/*
 * Tests the two 16-bit word tables. The parameter table holds indices 64 to 254 and the frequency
 * table holds 0 to 254. Each table's check word is 0xAA55 plus its data words modulo 65536. Each
 * table encodes to a byte image with word i little-endian at byte 2 * i, and the check word of
 * that image equals the table's own. Decoding reads only the table's index range, so image bytes
 * for other indices, and for the check word at index 255, are ignored.
 */
#include "parameters/ParameterTables.h"

#include <gtest/gtest.h>

#include <vector>

namespace overta {
namespace {

struct TableSumCase {
    std::vector<std::uint16_t> words;
    std::uint16_t expected;
};

class TableCheckWordTest : public ::testing::TestWithParam<TableSumCase> {};

TEST_P(TableCheckWordTest, SeedPlusWordsModulo65536) {
    EXPECT_EQ(TableCheckWord(GetParam().words), GetParam().expected);
}

// 0xAA55 + 0x55AB is exactly 0x10000, so it wraps to 0. Two words of 0xFFFF subtract 2, giving
// 0xAA53.
INSTANTIATE_TEST_SUITE_P(Cases, TableCheckWordTest,
                         ::testing::Values(TableSumCase{{}, 0xAA55}, TableSumCase{{1, 2}, 0xAA58},
                                           TableSumCase{{0x55AB}, 0x0000},
                                           TableSumCase{{0xFFFF, 0xFFFF}, 0xAA53}));

TEST(ParameterTablesTest, TablesSumOnlyTheirDataRange) {
    ParameterWordTable parameters;
    parameters.words.fill(1);
    EXPECT_EQ(parameters.words.size(), 191u);  // indices 64..254
    // The sum covers only the 191 data words and not index 255, so 191 ones give 0xAA55 + 191.
    EXPECT_EQ(parameters.CheckWord(), 0xAA55 + 191);

    FrequencyTable frequencies;
    frequencies.words.fill(1);
    EXPECT_EQ(frequencies.words.size(), 255u);  // indices 0..254
    EXPECT_EQ(frequencies.CheckWord(), 0xAA55 + 255);
}

TEST(ParameterTablesTest, ImagesPlaceWordsAtTheirIndices) {
    ParameterWordTable parameters;
    for (std::size_t i = 0; i < parameters.words.size(); ++i) parameters.words[i] = static_cast<std::uint16_t>(0x1000 + i);
    const TableImage image = EncodeParameterWordTable(parameters);
    EXPECT_EQ(image[126], 0);  // index 63 is outside the table
    EXPECT_EQ(image[127], 0);
    // Index 64 sits at byte 128, low byte first. Index 254 holds 0x1000 + 190 = 0x10BE at bytes
    // 508 and 509.
    EXPECT_EQ(image[128], 0x00);  // index 64: first word, 0x1000
    EXPECT_EQ(image[129], 0x10);
    EXPECT_EQ(image[508], 0xBE);  // index 254: 0x1000 + 190
    EXPECT_EQ(image[509], 0x10);
    EXPECT_EQ(TableImageCheckWord(image), parameters.CheckWord());
    EXPECT_EQ(DecodeParameterWordTable(image), parameters);

    FrequencyTable frequencies;
    // i * 257 puts the same value in both bytes of each word.
    for (std::size_t i = 0; i < frequencies.words.size(); ++i) frequencies.words[i] = static_cast<std::uint16_t>(i * 257);
    const TableImage freqImage = EncodeFrequencyTable(frequencies);
    EXPECT_EQ(freqImage[2], 0x01);  // index 1: 0x0101
    EXPECT_EQ(freqImage[3], 0x01);
    EXPECT_EQ(TableImageCheckWord(freqImage), frequencies.CheckWord());
    EXPECT_EQ(DecodeFrequencyTable(freqImage), frequencies);
}

// With every byte 0xEE, each data word decodes as 0xEEEE. Zeroing index 0 and the check word at
// byte 510 then leaves the decoded table unchanged.
TEST(ParameterTablesTest, DecodeIgnoresWordsOutsideTheDataRange) {
    TableImage image;
    image.fill(0xEE);
    const ParameterWordTable table = DecodeParameterWordTable(image);
    for (std::uint16_t word : table.words) EXPECT_EQ(word, 0xEEEE);
    image[0] = 0;  // index 0 is not a parameter word
    image[510] = 0;  // the check word is not a data word
    EXPECT_EQ(DecodeParameterWordTable(image), table);
}

}  // namespace
}  // namespace overta
