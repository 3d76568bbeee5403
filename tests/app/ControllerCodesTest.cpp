#include "updater/app/ControllerCodes.h"

#include <gtest/gtest.h>

#include <string>

namespace overta {
namespace {

struct HexCase {
    std::string text;
    int count;
    std::uint16_t value;
};

class ParseHexDigitsTest : public ::testing::TestWithParam<HexCase> {};

TEST_P(ParseHexDigitsTest, ReadsDigitsAndLetters) {
    EXPECT_EQ(ParseHexDigits(GetParam().text, GetParam().count), GetParam().value)
        << '"' << GetParam().text << "\" " << GetParam().count;
}

INSTANTIATE_TEST_SUITE_P(
    Texts, ParseHexDigitsTest,
    ::testing::Values(HexCase{"", 4, 0xFFFF}, HexCase{"12", 4, 0xFFFF},
                      HexCase{"1.2.3.4", 4, 0x1234}, HexCase{"6100", 4, 0x6100},
                      HexCase{"1.05-AB", 4, 0x105A}, HexCase{"ABCDEF", 4, 0xABCD},
                      HexCase{"F.F.F.F", 4, 0xFFFF}, HexCase{"0000", 4, 0x0000},
                      // 'G' counts 16, 'a' 42: added as they are, modulo 65536.
                      HexCase{"G", 1, 16}, HexCase{"a", 1, 42}, HexCase{"1a", 2, 0x10 + 42},
                      HexCase{"zzzz", 4, static_cast<std::uint16_t>(((67 * 16 + 67) * 16 + 67) * 16 + 67)},
                      // Shifting past 16 bits drops the high digits.
                      HexCase{"12345", 5, 0x2345}, HexCase{"1234", 2, 0x12},
                      HexCase{"--..", 1, 0xFFFF}, HexCase{"  7", 1, 7}, HexCase{"x", 0, 0},
                      HexCase{"", 0, 0xFFFF}));

struct CodesCase {
    std::int32_t typeCode;
    std::string modelName;
    std::string firmwareVersion;
    std::uint16_t modelCode;
    std::uint16_t versionCode;
    std::string versionSuffix;
};

class ParseControllerCodesTest : public ::testing::TestWithParam<CodesCase> {};

TEST_P(ParseControllerCodesTest, DerivesRecordCodes) {
    const CodesCase& c = GetParam();
    SCOPED_TRACE(std::to_string(c.typeCode) + " \"" + c.modelName + "\" \"" + c.firmwareVersion + "\"");
    std::uint16_t modelCode = 0xBEEF;  // the caller's value, kept without a prefix
    std::uint16_t versionCode = 0;
    std::string versionSuffix = "stale";
    ParseControllerCodes(c.typeCode, c.modelName, c.firmwareVersion, modelCode, versionCode,
                         versionSuffix);
    EXPECT_EQ(modelCode, c.modelCode);
    EXPECT_EQ(versionCode, c.versionCode);
    EXPECT_EQ(versionSuffix, c.versionSuffix);
}

INSTANTIATE_TEST_SUITE_P(
    Controllers, ParseControllerCodesTest,
    ::testing::Values(
        CodesCase{4, "PCAP6100", "1.05-AB", 0x6100, 0x105A, "-AB"},
        CodesCase{5, "LYRAS6601", "2.001", 0x6601, 0x2001, ""},
        CodesCase{6, "P6800-1234", "1.2.3.4-X-Y", 0x1234, 0x1234, "-X-Y"},
        CodesCase{10, "P6810-1018", "13", 0x1018, 0xFFFF, ""},
        CodesCase{20, "P4500-0A0B", "0.0.0.1", 0x0A0B, 0x0001, ""},
        // Prefix found inside the name: the first prefix-length characters are
        // skipped all the same.
        CodesCase{8, "XXP3400-123", "1.000", 0x0123, 0x1000, ""},
        // Without the prefix the model code stays; the suffix is still taken.
        CodesCase{12, "PCAP6100", "3.00-Q", 0xBEEF, 0x301A, "-Q"},
        // Codes without a prefix: no suffix, model code untouched.
        CodesCase{3, "P6810-1018", "1.00-AB", 0xBEEF, 0x100A, ""},
        CodesCase{5, "LYRAS6601", "2.00", 0x6601, 0xFFFF, ""},
        CodesCase{-1, "", "", 0xBEEF, 0xFFFF, ""}));

}  // namespace
}  // namespace overta
