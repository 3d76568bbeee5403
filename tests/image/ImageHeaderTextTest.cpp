/*
 * Checks how a block image header becomes display texts: series, model with its customer suffix,
 * version, interface, touch points and the CRC texts. It also checks the header check word and
 * old-layout detection. Each test starts from a NewHeader result and changes some bytes. Unless
 * the check word is under test, it recomputes that word so only the point under test differs. It
 * then parses the header against the shared 179-name customer table.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "tests/image/ImageFixtures.h"
#include "updater/image/ImageHeaderText.h"

namespace overta::image::test {
namespace {

using Header = std::array<std::uint8_t, kBlockHeaderCapacity>;

// A new-layout header with a valid check word.
Header NewHeader(char series, const char* model = "ab12", const char* version = "v1.a") {
    // Byte 0 holds the header length, 54 here, as in a new-layout header.
    Header h{};
    h[0] = 54;
    h[kSeriesCodeAt] = static_cast<std::uint8_t>(series);
    // At most four characters are copied. A shorter text leaves zero bytes from h{} behind it, and
    // the parser ends the text at the first of those.
    std::memcpy(&h[kModelCodeAt], model, std::min<std::size_t>(4, std::strlen(model)));
    std::memcpy(&h[kVersionAt], version, std::min<std::size_t>(4, std::strlen(version)));
    h[kInterfaceCodeAt] = 'U';
    h[kTouchPointsAt] = 'A';
    // An 'X' in either customer byte means no customer and no model suffix, as
    // CustomerSuffixByIndex shows.
    h[kCustomerIndexAt] = h[kCustomerIndexAt + 1] = 'X';
    platform::PutU16(h, kFirmwareCrcAt, 0x1234);
    // The check word is written last because it covers bytes 0..31, which include every field set
    // above.
    platform::PutU16(h, kHeaderCheckWordAt, HeaderCheckWord(h));
    return h;
}

TEST(ImageHeaderText, SeriesCodesNameTheirSeriesInCapitals) {
    const std::pair<char, const char*> cases[] = {
        {'1', "PCAP6100 SERIES"}, {'2', "PCAP6600 SERIES"}, {'3', "PCAP6800 SERIES"}, {'4', "PCAP3400 SERIES"},
        {'6', "PCAP6810 SERIES"}, {'7', "PCAP3410 SERIES"}, {'8', "PCAP6820 SERIES"}, {'9', "PCAP3420 SERIES"},
        {':', "PCAP8620 SERIES"}, {';', "PCAP4500 SERIES"}, {'5', "UNKNOWN"},         {'0', "UNKNOWN"},
        {'<', "UNKNOWN"},
    };
    // The codes '5', '0' and '<' name no series and give "UNKNOWN". The codes ':' and ';' follow
    // '9' in ASCII and do name series.
    for (const auto& [code, text] : cases) {
        const HeaderParse parse = ParseImageHeader(NewHeader(code), CustomerTable());
        EXPECT_TRUE(parse.checkWordOk);
        EXPECT_EQ(parse.texts.seriesText, text) << code;
    }
}

TEST(ImageHeaderText, ModelAndVersionAreUpperCasedAndEndAtAZeroByte) {
    HeaderParse parse = ParseImageHeader(NewHeader('1', "ab12", "v1.a"), CustomerTable());
    EXPECT_EQ(parse.texts.modelText, "AB12");
    EXPECT_EQ(parse.texts.versionText, "V1.A");
    // "ab" and "1" are shorter than four bytes, so each text stops at the zero byte after it.
    parse = ParseImageHeader(NewHeader('1', "ab", "1"), CustomerTable());
    EXPECT_EQ(parse.texts.modelText, "AB");
    EXPECT_EQ(parse.texts.versionText, "1");
}

TEST(ImageHeaderText, CustomerSuffixByIndex) {
    struct Case {
        std::uint8_t low, high;
        const char* suffix;
    };
    // The two bytes form a little-endian index. Indices 0..178 pick a table name, and anything
    // from 179 up is Unknown, including 256 formed by a high byte of 1.
    const Case cases[] = {
        {0, 0, " (KORU)"},       {1, 0, " (KORU)"},       {2, 0, " (C2)"},
        {178, 0, " (C178)"},     {179, 0, " (Unknown)"},  {0xFF, 0xFF, " (Unknown)"},
        {'X', 0, ""},            {0, 'X', ""},            {'X', 'X', ""},
        {0x00, 0x01, " (Unknown)"},  // 256
    };
    for (const Case& c : cases) {
        Header h = NewHeader('1', "m1");
        h[kCustomerIndexAt] = c.low;
        h[kCustomerIndexAt + 1] = c.high;
        // The customer bytes lie inside bytes 0..31, so the check word must be recomputed after
        // changing them.
        platform::PutU16(h, kHeaderCheckWordAt, HeaderCheckWord(h));
        const HeaderParse parse = ParseImageHeader(h, CustomerTable());
        EXPECT_EQ(parse.texts.modelText, std::string("M1") + c.suffix) << int{c.low} << "/" << int{c.high};
    }
    // A table shorter than 179 names: an index it does not reach is unknown.
    Header h = NewHeader('1', "m1");
    // PutU16 writes 5 as a little-endian pair. With a two-name table, that index is past the end
    // and gives "Unknown" rather than reading out of range.
    platform::PutU16(h, kCustomerIndexAt, 5);
    const std::string_view few[] = {"KORU", "KORU"};
    EXPECT_EQ(ParseImageHeader(h, few).texts.modelText, "M1 (Unknown)");
}

TEST(ImageHeaderText, InterfaceAndTouchTexts) {
    const std::pair<char, const char*> interfaces[] = {
        {'U', "USB"}, {'R', "UART"}, {'I', "I2C"}, {'C', "Combo"}, {'u', "Unknown"}, {0, "Unknown"}};
    for (const auto& [code, text] : interfaces) EXPECT_EQ(InterfaceTextOf(static_cast<std::uint8_t>(code)), text);
    // Only 'a' and 'A' map to "All Points". Any other byte is shown as the character itself, so a
    // zero byte gives a one-character string.
    const std::pair<char, std::string> touches[] = {
        {'a', "All Points"}, {'A', "All Points"}, {'5', "5"}, {'b', "b"}, {'\0', std::string(1, '\0')}};
    for (const auto& [code, text] : touches) EXPECT_EQ(TouchTextOf(static_cast<std::uint8_t>(code)), text);
}

TEST(ImageHeaderText, CrcTextsForParameterSeriesAndOthers) {
    // For series '6'..'9' the CRC text is the firmware CRC plus table 1's sum: 0xF000 + 0x1234
    // kept to 16 bits is 0x0234. The parameter version is "03.07" from the words at
    // kExtensionSumAt[3] and then kExtensionSumAt[2]. Every other series shows the bare CRC and
    // leaves both parameter texts unset.
    for (char series : {'1', '2', '3', '4', '5', '6', '7', '8', '9', ':', ';'}) {
        Header h = NewHeader(series);
        platform::PutU16(h, kFirmwareCrcAt, 0xF000);
        platform::PutU16(h, kExtensionSumAt[0], 0x1234);  // word 38
        platform::PutU16(h, kExtensionSumAt[1], 0xBEEF);  // word 42
        platform::PutU16(h, kExtensionSumAt[3], 3);       // word 46
        platform::PutU16(h, kExtensionSumAt[2], 7);       // word 50
        platform::PutU16(h, kHeaderCheckWordAt, HeaderCheckWord(h));
        const HeaderParse parse = ParseImageHeader(h, CustomerTable());
        ASSERT_TRUE(parse.checkWordOk);
        if (series >= '6' && series <= '9') {
            EXPECT_EQ(parse.texts.crcText, "0x0234") << series;  // (0xF000 + 0x1234) mod 65536
            EXPECT_EQ(parse.texts.parameterCrcText, "0xBEEF");
            EXPECT_EQ(parse.texts.parameterVersionText, "03.07");
        } else {
            EXPECT_EQ(parse.texts.crcText, "0xF000") << series;
            EXPECT_FALSE(parse.texts.parameterCrcText.has_value());
            EXPECT_FALSE(parse.texts.parameterVersionText.has_value());
        }
    }
}

TEST(ImageHeaderText, CheckWordCoversTheLowCrcByteOnly) {
    Header h = NewHeader('1');
    // The firmware CRC occupies bytes 31 and 32, and only byte 31 falls inside the checked range
    // 0..31.
    h[kFirmwareCrcAt + 1] ^= 0x5A;  // high byte: not covered
    EXPECT_TRUE(ParseImageHeader(h, CustomerTable()).checkWordOk);
    h[kFirmwareCrcAt] ^= 0x01;
    const HeaderParse parse = ParseImageHeader(h, CustomerTable());
    EXPECT_FALSE(parse.checkWordOk);
    // On a mismatch, the parse reports both the recomputed word and the stored one.
    EXPECT_EQ(parse.computedCheckWord, HeaderCheckWord(h));
    EXPECT_EQ(parse.storedCheckWord, platform::GetU16(h, kHeaderCheckWordAt));
}

TEST(ImageHeaderText, OldLayoutNeedsTheTextAndItsZeroByte) {
    Header h{};
    // An old-layout header has length 16, then the 15-character text at bytes 1..15, and a zero
    // byte at 16 that comes from h{}.
    h[0] = 16;
    std::memcpy(&h[1], "KORU LOADER BIN", 15);
    platform::PutU16(h, kFirmwareCrcAt, 0xABCD);
    EXPECT_TRUE(IsOldLayout(h));
    // Apart from the CRC, which comes from the firmware CRC field, every old-layout text is
    // "Unknown".
    const ImageTexts texts = OldLayoutTexts(h);
    EXPECT_EQ(texts.seriesText, "Unknown");
    EXPECT_EQ(texts.modelText, "Unknown");
    EXPECT_EQ(texts.versionText, "Unknown");
    EXPECT_EQ(texts.interfaceText, "Unknown");
    EXPECT_EQ(texts.touchText, "Unknown");
    EXPECT_EQ(texts.crcText, "0xABCD");
    EXPECT_FALSE(texts.parameterCrcText || texts.parameterVersionText);
    h[16] = 'X';
    EXPECT_FALSE(IsOldLayout(h));
    h[16] = 0;
    // Byte 3 holds 'R'. Lowering it to 'r' rejects the header, so the text comparison is
    // case-sensitive.
    h[3] = 'r';
    EXPECT_FALSE(IsOldLayout(h));
}

TEST(ImageHeaderText, ApplyLeavesUndecidedParameterTextsAlone) {
    ImageTextFields fields;
    fields.parameterCrcText = "0x1111";
    fields.parameterVersionText = "01.02";
    ImageTexts texts;
    texts.seriesText = "S";
    texts.crcText = "0x0001";
    // Parameter texts left unset in texts keep their earlier values in fields, while every other
    // text is overwritten.
    ApplyImageTexts(texts, fields);
    EXPECT_EQ(fields.seriesText, "S");
    EXPECT_EQ(fields.crcText, "0x0001");
    EXPECT_EQ(fields.parameterCrcText, "0x1111");
    EXPECT_EQ(fields.parameterVersionText, "01.02");
    texts.parameterCrcText = "0x2222";
    texts.parameterVersionText = "03.04";
    // Once the parameter texts are set, they replace what fields held.
    ApplyImageTexts(texts, fields);
    EXPECT_EQ(fields.parameterCrcText, "0x2222");
    EXPECT_EQ(fields.parameterVersionText, "03.04");
}

}  // namespace
}  // namespace overta::image::test
