#include "updater/afe/AfeRegisterBlocks.h"

#include <gtest/gtest.h>

#include <cmath>

namespace overta {
namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes Of(const AfeControlBlock& block) { return Bytes(block.begin(), block.end()); }

TEST(AfeControlBlockTest, TheThreeBlocksByteForByte) {
    struct Case {
        const char* what;
        AfeControlBlock block;
        Bytes expected;
    };
    const Case cases[] = {
        {"gain search", GainSearchControlBlock(),
         {0x35, 0x35, 0x14, 0xDF, 0x00, 0x2A, 0x6B, 0x00, 0x80, 0x00, 0x00, 0x8A, 0x8C, 0x30, 0xE0, 0x00}},
        {"level, gain 0x87", LevelControlBlock(0x87),
         {0x35, 0x35, 0x94, 0xCF, 0x00, 0x00, 0x41, 0x09, 0x87, 0x00, 0x00, 0x8A, 0x8C, 0x30, 0x60, 0x00}},
        {"level, gain 0", LevelControlBlock(0),
         {0x35, 0x35, 0x94, 0xCF, 0x00, 0x00, 0x41, 0x09, 0x00, 0x00, 0x00, 0x8A, 0x8C, 0x30, 0x60, 0x00}},
        // A = 0x12, B = 0x05, W = 16: B | C0, A | 80, 3·16 = 48.
        {"scan", ScanControlBlock(0x12, 0x05, 16),
         {0x35, 0x75, 0x13, 0xC5, 0x00, 0x40, 0x41, 0x0F, 0x80, 0x00, 0x00, 0x92, 0x10, 0x30, 0x20, 0x00}},
        // W with bit 7 (flags bit 4) keeps it in byte 12; byte 13 counts the low 7 bits, 3·0x56 mod 256.
        {"scan, waveform bit 7 and a wrapping count", ScanControlBlock(0x80, 0xFF, 0xD6),
         {0x35, 0x75, 0x13, 0xFF, 0x00, 0x40, 0x41, 0x0F, 0x80, 0x00, 0x00, 0x80, 0xD6, 0x02, 0x20, 0x00}},
    };
    for (const Case& c : cases) EXPECT_EQ(Of(c.block), c.expected) << c.what;
}

TEST(ExcitationSamplesTest, LengthFromMultiplierAndSampleCodes) {
    struct Case {
        ExcitationSetting setting;
        std::size_t samples;  // 0: refused
    };
    const Case cases[] = {
        {kGainSearchExcitation, 48},            // k = 4, n = 12
        {kLevelExcitation, 48},                 // 0x94: k = 4 as well
        {{0x13, 16, 100, false}, 48},           // the scan: k = 3
        {{0x10, 16, 100, false}, 48},           // k = 0 counts as 3
        {{0x13, 5, 100, false}, 36},            // n below 12 is raised to 12
        {{0x13, 0x80 | 20, 100, false}, 60},    // bit 7 of the sample code is not a count
        {{0x13, 42, 100, false}, 126},          // the longest scan waveform that fits
        {{0x13, 43, 100, false}, 0},            // 129 samples: refused
        {{0x17, 127, 100, false}, 0},           // 889 samples, 8-bit 121: refused, never wrapped
        {{0x12, 64, 40, true}, 128},            // exactly the chips' capacity
    };
    for (const Case& c : cases) {
        const auto samples = ExcitationSamples(c.setting);
        SCOPED_TRACE(testing::Message() << "multiplier " << int{c.setting.multiplierCode} << " samples "
                                        << int{c.setting.sampleCode});
        if (c.samples == 0) {
            EXPECT_FALSE(samples);
        } else {
            ASSERT_TRUE(samples);
            EXPECT_EQ(samples->size(), c.samples);
        }
    }
}

TEST(ExcitationSamplesTest, FlatAndHalfSineValues) {
    EXPECT_EQ(*ExcitationSamples(kGainSearchExcitation), Bytes(48, 40));

    const auto sine = *ExcitationSamples({0x13, 16, 100, false});
    ASSERT_EQ(sine.size(), 48u);
    EXPECT_EQ(sine[0], 0);
    EXPECT_EQ(sine[1], 6);     // sin(3.1416/48)·100 = 6.54
    EXPECT_EQ(sine[24], 99);   // sin(1.5708)·100 = 99.99999999: truncated, not rounded
    EXPECT_EQ(sine[47], 6);
    for (std::size_t i = 0; i < sine.size(); ++i)
        EXPECT_EQ(sine[i], static_cast<int>(std::sin(static_cast<double>(i) * 3.1416 / 48) * 100)) << i;

    // 3.1416 as written, not pi: with amplitude 255 over 120 samples sample 60
    // is sin(1.5708)·255 = 254.9999..., which pi's exact quarter turn would
    // make 255.
    const auto wide = *ExcitationSamples({0x13, 40, 255, false});
    EXPECT_EQ(wide[60], 254);
}

TEST(ChannelWindowBytesTest, FlagsEndLimitAndGains) {
    struct Case {
        ChannelRange range;
        bool firstFlag, endFlag;
        std::optional<AfeChannelWindow> expected;
    };
    const Case cases[] = {
        {{0, 19}, true, true, AfeChannelWindow{0x40, 0x54, 0x93, 0x85}},
        {{0, 19}, false, false, AfeChannelWindow{0x00, 0x14, 0x93, 0x85}},
        {{20, 42}, true, false, AfeChannelWindow{0x54, 43, 0x93, 0x85}},
        {{5, 43}, true, true, AfeChannelWindow{0x45, 0x40 | 43, 0x93, 0x85}},   // last 43: end 43
        {{5, 200}, true, true, AfeChannelWindow{0x45, 0x40 | 43, 0x93, 0x85}},  // and beyond
        {{43, 50}, true, true, AfeChannelWindow{0x40 | 43, 0x40 | 43, 0x93, 0x85}},
        {{44, 50}, true, true, std::nullopt},                                   // first beyond the end
        {{10, 255}, true, true, AfeChannelWindow{0x4A, 0x40 | 43, 0x93, 0x85}}, // last + 1 does not wrap
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ChannelWindowBytes(c.range, c.firstFlag, c.endFlag, 0x03, 0x90, 0x85), c.expected)
            << int{c.range.first} << ".." << int{c.range.last};
    }
}

}  // namespace
}  // namespace overta
