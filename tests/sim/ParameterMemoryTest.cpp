/*
 * Checks the parameter memory that a fresh simulated controller of each listed profile starts
 * with, and recomputes each check word by hand. Section 1 is a 2048-byte block whose bytes 0..1
 * give its length and 2..3 its check. Section 0 is 512 bytes with its check at 2..3. The parameter
 * and frequency tables carry their check in word 255. AfeBlockCheck and Section0Check are then
 * driven to their length limits.
 */
#include "sim/ParameterMemory.h"

#include <gtest/gtest.h>

#include "sim/SimController.h"
#include "tests/sim/SimTestSupport.h"

namespace overta::sim {
namespace {

// Reads a 16-bit value low byte first at byte `at`; the caller must keep at + 1 inside the span.
std::uint16_t U16(std::span<const std::uint8_t> b, std::size_t at) {
    return static_cast<std::uint16_t>(b[at] | b[at + 1] << 8);
}

// Check words recomputed here from their definitions, not with the model's own code.
TEST(ParameterMemory, FreshAfeControllersHaveValidCheckWords) {
    for (const char* name : {"6810", "3410", "6820", "3420", "8620", "4500"}) {
        test::VirtualClock clock;
        SimController c(ProfileByName(name), clock.Function());
        // Working mode 0x8000 must be set before the sections can be read.
        ASSERT_EQ(c.KV8350SetWorkingMode(0x8000), 1);

        std::vector<std::uint8_t> s1(2048);
        ASSERT_EQ(c.KV8350ReadSection(1, 0, s1), 2048) << name;
        const std::uint16_t length = U16(s1, 0);
        ASSERT_GE(length, 4);
        ASSERT_LE(length, 2046);
        // The block check is 0x55 plus every byte from 4 up to the length, kept to 16 bits.
        std::uint16_t sum = 0x55;
        for (std::size_t i = 4; i < length; ++i) sum = static_cast<std::uint16_t>(sum + s1[i]);
        EXPECT_EQ(U16(s1, 2), sum) << name;
        EXPECT_LE(s1[0x00F], 4);
        EXPECT_LE(s1[0x010], 3);
        EXPECT_LE(s1[0x011], 20);
        EXPECT_GE(s1[0x005], 3) << "calibration 3 needs block version 3";

        std::vector<std::uint8_t> s0(512);
        ASSERT_EQ(c.KV8350ReadSection(0, 0, s0), 512);
        std::uint16_t sum0 = 0x55;
        // Section 0's check adds the 16-bit words from byte 8 to the end of the section, whatever
        // its length field says.
        for (std::size_t at = 8; at < 512; at += 2) sum0 = static_cast<std::uint16_t>(sum0 + U16(s0, at));
        EXPECT_EQ(U16(s0, 2), sum0) << name;
        const bool cal4 = (U16(s0, 8) & 4) != 0;
        EXPECT_EQ(cal4, c.Profile().applicationTypeCode == 12 || c.Profile().applicationTypeCode == 13) << name;

        // Both table checks start from 0xAA55 and are cut to 16 bits; the parameter sum leaves out
        // words 0..63, while the frequency sum covers words 0..254.
        std::uint32_t p = 0xAA55, f = 0xAA55;
        for (int i = 64; i <= 254; ++i) p += c.ParameterWord(i);
        for (int i = 0; i <= 254; ++i) f += c.FrequencyWord(i);
        EXPECT_EQ(c.ParameterWord(255), static_cast<std::uint16_t>(p)) << name;
        EXPECT_EQ(c.FrequencyWord(255), static_cast<std::uint16_t>(f)) << name;
    }
}

TEST(ParameterMemory, CheckWordLengthLimits) {
    std::vector<std::uint8_t> s1(kSection1Size, 1);
    struct Case {
        std::uint16_t length;
        std::uint16_t expected;
    };
    // With every byte set to 1, the check is 0x55 plus the number of bytes past byte 4: length 5
    // gives 0x56 and 2046 gives 0x55 + 2042. Lengths below 4 or above 2046 give 0.
    for (const Case& k : {Case{3, 0}, Case{4, 0x55}, Case{5, 0x56}, Case{2046, static_cast<std::uint16_t>(0x55 + 2042)},
                          Case{2047, 0}}) {
        s1[0] = static_cast<std::uint8_t>(k.length & 0xFF);
        s1[1] = static_cast<std::uint8_t>(k.length >> 8);
        EXPECT_EQ(AfeBlockCheck(s1), k.expected) << k.length;
    }
    std::vector<std::uint8_t> s0(kSection0Size, 0);
    s0[8] = 2;
    // Only word 8 is set (to 2), so every accepted length gives 0x55 + 2; lengths outside 4..510
    // give 0.
    for (const Case& k : {Case{3, 0}, Case{4, 0x57}, Case{510, 0x57}, Case{511, 0}}) {
        s0[0] = static_cast<std::uint8_t>(k.length & 0xFF);
        s0[1] = static_cast<std::uint8_t>(k.length >> 8);
        EXPECT_EQ(Section0Check(s0), k.expected) << k.length;
    }
    // The length field here reads 0x0101, which is past the 10-byte span, so the check is 0.
    EXPECT_EQ(AfeBlockCheck(std::span<const std::uint8_t>(s1.data(), 10)), 0) << "a short block is never read past";
}

}  // namespace
}  // namespace overta::sim
