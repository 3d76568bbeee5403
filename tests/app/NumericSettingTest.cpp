/*
 * Pins down how setting text becomes a number: blanks are skipped, then a leading floating-point
 * value with optional sign, fraction and exponent is read, and text with no readable number gives
 * 0. The int32 form truncates toward zero and saturates at the int32 limits, and the byte form
 * keeps the low eight bits of that int32. Hex prefixes, inf and nan read as 0, and reading stops
 * at the first character that cannot continue the number.
 */
#include "updater/app/NumericSetting.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace overta {
namespace {

// One input text with its expected int32 and byte results.
struct NumberCase {
    std::string text;
    std::int32_t int32Value;
    std::uint8_t byteValue;
};

class NumericSettingTest : public ::testing::TestWithParam<NumberCase> {};

TEST_P(NumericSettingTest, ConvertsAsTruncatedFloatingPoint) {
    const NumberCase& c = GetParam();
    EXPECT_EQ(Int32SettingValue(c.text), c.int32Value) << '"' << c.text << '"';
    EXPECT_EQ(ByteSettingValue(c.text), c.byteValue) << '"' << c.text << '"';
}

// Worked example: "9200" gives 9200, whose low byte is 9200 - 35 * 256 = 240 (0xF0); "-1.9"
// truncates to -1, low byte 255; "1e10" saturates to 2147483647 before the byte is taken, giving
// 255.
INSTANTIATE_TEST_SUITE_P(
    Texts, NumericSettingTest,
    ::testing::Values(
        NumberCase{"0", 0, 0}, NumberCase{"1", 1, 1}, NumberCase{"9200", 9200, 0xF0},
        NumberCase{"1.9", 1, 1}, NumberCase{"-1.9", -1, 255}, NumberCase{"0.5", 0, 0},
        NumberCase{"-0.5", 0, 0}, NumberCase{"1e3", 1000, 232}, NumberCase{"2.5E1", 25, 25},
        NumberCase{"15e-1", 1, 1}, NumberCase{"abc", 0, 0}, NumberCase{"", 0, 0},
        NumberCase{"300", 300, 44}, NumberCase{"-1", -1, 255}, NumberCase{"256", 256, 0},
        NumberCase{"  \t42", 42, 42}, NumberCase{"+7", 7, 7}, NumberCase{" 7x", 7, 7},
        NumberCase{"12 34", 12, 12}, NumberCase{"1e", 1, 1}, NumberCase{"1e+", 1, 1},
        NumberCase{".5", 0, 0}, NumberCase{"5.", 5, 5}, NumberCase{".", 0, 0},
        NumberCase{"-", 0, 0}, NumberCase{"0x10", 0, 0}, NumberCase{"inf", 0, 0},
        NumberCase{"nan", 0, 0}, NumberCase{"1,5", 1, 1},
        NumberCase{"2147483647", 2147483647, 255}, NumberCase{"2147483648", 2147483647, 255},
        NumberCase{"-2147483648", INT32_MIN, 0}, NumberCase{"-2147483649", INT32_MIN, 0},
        NumberCase{"1e10", 2147483647, 255}, NumberCase{"-1e10", INT32_MIN, 0},
        NumberCase{"1e999", 2147483647, 255}, NumberCase{"-1e999", INT32_MIN, 0},
        NumberCase{"1e-999", 0, 0}, NumberCase{"0e999", 0, 0},
        NumberCase{"0.0000000000000000000000000001e999", 2147483647, 255},
        NumberCase{std::string(400, '9'), 2147483647, 255}));

TEST(ParseSettingNumberTest, KeepsFractionAndSign) {
    EXPECT_DOUBLE_EQ(ParseSettingNumber(" -12.75e1z"), -127.5);
    EXPECT_DOUBLE_EQ(ParseSettingNumber("3.25"), 3.25);
    EXPECT_DOUBLE_EQ(ParseSettingNumber("word"), 0.0);
}

}  // namespace
}  // namespace overta
