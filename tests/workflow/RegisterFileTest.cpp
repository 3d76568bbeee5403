/*
 * Checks the conversion between 1028-byte register files and RegisterFile in both directions.
 * Parsing keeps parameter words 64 to 254, frequency words 0 to 254 and the two little-endian
 * check words. Encoding writes them back at the same word offsets and zeroes the words the tables
 * do not hold. A patterned file shows where each parsed word came from, and a round trip ties the
 * two directions together.
 */
#include "updater/workflow/RegisterFile.h"

#include <gtest/gtest.h>

#include <vector>

namespace overta::workflow {
namespace {

// 1028 bytes where every word says where it is: parameter word i = 0x1000 + i,
// frequency word i = 0x2000 + i, check words 0xC1C2 and 0xD1D2.
std::vector<std::uint8_t> PatternFile() {
    std::vector<std::uint8_t> bytes(kRegisterFileSize);
    for (int i = 0; i < 256; ++i) {
        const int p = 0x1000 + i;
        const int f = 0x2000 + i;
        // Words are stored low byte first, so parameter word 3 = 0x1003 lands as 0x03 at byte 6
        // and 0x10 at byte 7.
        bytes[2 * i] = static_cast<std::uint8_t>(p & 0xFF);
        bytes[2 * i + 1] = static_cast<std::uint8_t>(p >> 8);
        bytes[512 + 2 * i] = static_cast<std::uint8_t>(f & 0xFF);
        bytes[512 + 2 * i + 1] = static_cast<std::uint8_t>(f >> 8);
    }
    bytes[1024] = 0xC2;
    bytes[1025] = 0xC1;
    bytes[1026] = 0xD2;
    bytes[1027] = 0xD1;
    return bytes;
}

TEST(RegisterFileParse, TakesTheComparedRangesAndTheTwoCheckWords) {
    const auto file = ParseRegisterFile(PatternFile());
    ASSERT_TRUE(file.has_value());
    // Parameter words 0 to 63 are not taken: the first parsed word is file word 64 and the last is
    // 254, so word 255 is dropped as well.
    EXPECT_EQ(file->parameters.words.front(), 0x1000 + 64);
    EXPECT_EQ(file->parameters.words.back(), 0x1000 + 254);
    EXPECT_EQ(file->frequencies.words.front(), 0x2000);
    EXPECT_EQ(file->frequencies.words.back(), 0x2000 + 254);
    // Bytes 0xC2, 0xC1 read little-endian give 0xC1C2, and the same holds for the second word.
    EXPECT_EQ(file->checkWords, (ReferenceCheckWords{0xC1C2, 0xD1D2}));
}

TEST(RegisterFileParse, FileShorterThanTheLayoutIsRefusedLongerIsCut) {
    const std::vector<std::uint8_t> full = PatternFile();
    // Every size below 1028 is refused, including 1027, which is one byte short of the last check
    // word.
    for (std::size_t size : {std::size_t{0}, std::size_t{1}, std::size_t{512}, std::size_t{1024}, std::size_t{1027}}) {
        EXPECT_FALSE(ParseRegisterFile(std::span(full.data(), size)).has_value()) << size << " bytes";
    }
    std::vector<std::uint8_t> longer = full;
    longer.resize(4096, 0xEE);
    // Only the first 1028 bytes count, so the 0xEE tail changes nothing in the parsed result.
    EXPECT_EQ(ParseRegisterFile(longer), ParseRegisterFile(full));
}

TEST(RegisterFileEncode, RegisterLogHoldsTablesAtTheirIndicesAndZerosElsewhere) {
    RegisterFile log;
    for (std::size_t i = 0; i < log.parameters.words.size(); ++i) log.parameters.words[i] = static_cast<std::uint16_t>(0xA000 + i);
    for (std::size_t i = 0; i < log.frequencies.words.size(); ++i) log.frequencies.words[i] = static_cast<std::uint16_t>(0xB000 + i);
    log.checkWords = {0x1234, 0x5678};
    const RegisterFileBytes bytes = EncodeRegisterFile(log);

    // Bytes 0 to 127 are parameter words 0 to 63, which the table does not hold, so they encode as
    // zero.
    for (std::size_t offset = 0; offset < 128; ++offset) EXPECT_EQ(bytes[offset], 0) << offset;
    EXPECT_EQ(bytes[128], 0x00);   // word 64 = 0xA000
    EXPECT_EQ(bytes[129], 0xA0);
    EXPECT_EQ(bytes[508], 0xBE);   // word 254 = 0xA0BE
    EXPECT_EQ(bytes[509], 0xA0);
    EXPECT_EQ(bytes[510], 0) << "parameter word 255 is not the controller's";
    EXPECT_EQ(bytes[511], 0);
    EXPECT_EQ(bytes[512], 0x00);   // frequency word 0 = 0xB000
    EXPECT_EQ(bytes[513], 0xB0);
    EXPECT_EQ(bytes[1022], 0) << "frequency word 255 is 0";
    EXPECT_EQ(bytes[1023], 0);
    EXPECT_EQ(bytes[1024], 0x34);
    EXPECT_EQ(bytes[1025], 0x12);
    EXPECT_EQ(bytes[1026], 0x78);
    EXPECT_EQ(bytes[1027], 0x56);

    // Parsing the encoded bytes gives back the same tables and check words, so encode and parse
    // agree on every offset.
    EXPECT_EQ(ParseRegisterFile(bytes), log) << "a register log reads back as a reference file";
}

}  // namespace
}  // namespace overta::workflow
