/*
 * Compares the image sums with plain reference loops, all seeded. The sums are the 32-bit image
 * checksum at many lengths, the 16-bit header check word over signed header bytes, and the 16-bit
 * extension, section and container sums.
 */
#include <gtest/gtest.h>

#include <numeric>
#include <vector>

#include "updater/image/ImageSums.h"
#include "apps/ovimage/ImageWriter.h"

namespace overta::image {
namespace {

// The reference seeds 0xAA55 and adds every byte, wrapping in 32 bits, with no lanes or folds.
std::uint32_t NaiveSum32(const std::vector<std::uint8_t>& bytes) {
    std::uint32_t sum = 0xAA55;
    for (std::uint8_t b : bytes) sum += b;
    return sum;
}

TEST(ImageSums, ImageChecksum32MatchesAPlainByteSumAtEverySize) {
    // Sizes around the 8-byte steps and the 128-word folds, random bytes and
    // all-0xFF bytes (the largest lane sums).
    for (std::size_t size : {0u, 1u, 7u, 8u, 9u, 1023u, 1024u, 1025u, 2048u + 3u, 36u * 7168u}) {
        // Size 0 checks that an empty input gives the seed alone. 36 × 7168 is the byte size of
        // 7168 records.
        const std::vector<std::uint8_t> random = PatternBytes(size, static_cast<std::uint32_t>(size));
        EXPECT_EQ(ImageChecksum32(random), NaiveSum32(random)) << size;
        const std::vector<std::uint8_t> full(size, 0xFF);
        EXPECT_EQ(ImageChecksum32(full), NaiveSum32(full)) << size;
    }
}

TEST(ImageSums, ImageChecksum32WrapsModulo2To32) {
    // 0xAA55 + 0xFF * n passes 2^32 for n = 16843000.
    const std::vector<std::uint8_t> bytes(16843000, 0xFF);
    EXPECT_EQ(ImageChecksum32(bytes), static_cast<std::uint32_t>(0xAA55ull + 0xFFull * bytes.size()));
}

TEST(ImageSums, HeaderCheckWordTakesBytes0To31AsSigned) {
    struct Case {
        std::size_t at;
        std::uint8_t value;
        std::uint16_t expected;
    };
    // With every byte zero the word is 0xAA44. Each byte 0..31 is added as a signed value, so 0x80
    // counts as -128 and 0xFF as -1. Bytes 32 and 33 are not added at all.
    const Case cases[] = {
        {0, 0x00, 0xAA44},
        {0, 0x36, 0xAA44 + 0x36},
        {5, 0x80, 0xAA44 - 0x80},  // -128
        {31, 0xFF, 0xAA43},        // low byte of the CRC is in, as -1
        {32, 0x7F, 0xAA44},        // high byte of the CRC is not
        {33, 0x7F, 0xAA44},        // nor the check word itself
    };
    for (const Case& c : cases) {
        std::array<std::uint8_t, 54> header{};
        header[c.at] = c.value;
        EXPECT_EQ(HeaderCheckWord(header), c.expected) << c.at;
    }
    std::array<std::uint8_t, 54> negative{};
    // The sum goes below zero, and the uint16 cast makes the expected value wrap the same way.
    negative.fill(0x80);  // 32 × -128 = -4096
    EXPECT_EQ(HeaderCheckWord(negative), static_cast<std::uint16_t>(0xAA44 - 4096));
}

TEST(ImageSums, SixteenBitSumsAreSeeded0xAA55AndChainOverDescriptors) {
    // 108 bytes are three 36-byte records. The extension and section sums match one running sum,
    // and the container check word carries that same sum on over the descriptors.
    const std::vector<std::uint8_t> records = PatternBytes(36 * 3, 9);
    const std::vector<std::uint8_t> descriptors = PatternBytes(30, 10);
    std::uint32_t all = 0xAA55;
    for (std::uint8_t b : records) all += b;
    EXPECT_EQ(ExtensionTableSum(records), static_cast<std::uint16_t>(all));
    EXPECT_EQ(SectionSum(records), static_cast<std::uint16_t>(all));
    for (std::uint8_t b : descriptors) all += b;
    EXPECT_EQ(ContainerCheckWord(records, descriptors), static_cast<std::uint16_t>(all));
    // 4608 bytes of 0xFF give 0xAA55 + 1175040 = 1218645, far past 16 bits, so the truncation is
    // tested.
    const std::vector<std::uint8_t> many(36 * 32 * 4, 0xFF);  // wraps 16 bits
    EXPECT_EQ(ExtensionTableSum(many), static_cast<std::uint16_t>(0xAA55 + 0xFF * many.size()));
}

}  // namespace
}  // namespace overta::image
