/*
 * Checks the firmware conventions the simulator shares with its callers: the 16-bit CCITT CRC, the
 * unit each loader type counts its code length in, and the two flash rows that carry a firmware
 * identity. The identity tests write rows with EncodeIdentity and read them back with
 * DecodeIdentity and IdentityPartOf, so a change to the row layout must keep both sides in step.
 */
#include "sim/FirmwareConvention.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace overta::sim {
namespace {

TEST(Crc16Ccitt, MatchesTheStandardCheckValue) {
    const std::string text = "123456789";
    const std::vector<std::uint8_t> bytes(text.begin(), text.end());
    EXPECT_EQ(Crc16Ccitt(bytes), 0x29B1);
    // Continuing a CRC over two halves gives the CRC of the whole.
    const auto half = std::span(bytes).first(4);
    // The second argument seeds the CRC, so feeding the CRC of the first four bytes into the
    // remaining five must give the value of the whole string.
    const auto rest = std::span(bytes).subspan(4);
    EXPECT_EQ(Crc16Ccitt(rest, Crc16Ccitt(half)), 0x29B1);
}

TEST(CodeAreaBytes, CountsInTheLoadersUnit) {
    struct Case { int loader; std::uint32_t length; std::uint32_t bytes; };
    // Loaders 1 and 21 count bytes and loaders 2 and 3 count 32-byte rows, so 10 rows of loader 2
    // are 320 bytes. Loader 1 keeps only the low 16 bits, so 0x1FFFF becomes 0xFFFF and its 0
    // stands for 65536.
    const Case cases[] = {
        {1, 0, 65536},      // 2048 container records wrap to 0
        {1, 64, 64},
        {1, 0x1FFFF, 0xFFFF},
        {2, 10, 320},
        {3, 7168, 7168 * 32},
        {21, 100000, 100000},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CodeAreaBytes(c.loader, c.length), c.bytes) << "loader " << c.loader << " length " << c.length;
    }
}

TEST(FirmwareIdentity, RoundTripsAndCutsLongTexts) {
    FirmwareIdentity id{10, 5, 0x1234, 0xBEEF, 0x0102, "P6810-8350", "V1.23"};
    auto rows = EncodeIdentity(id);
    EXPECT_EQ(IdentityPartOf(rows[0]), 1);
    EXPECT_EQ(IdentityPartOf(rows[1]), 2);
    // The third field, 0x1234, is stored low byte first at bytes 7 and 8 of the second row.
    EXPECT_EQ(rows[1][7], 0x34);
    EXPECT_EQ(rows[1][8], 0x12);
    EXPECT_EQ(DecodeIdentity(rows[0], rows[1]), id);

    id.model = std::string(40, 'M');
    id.version = std::string(40, 'V');
    rows = EncodeIdentity(id);
    const auto back = DecodeIdentity(rows[0], rows[1]);
    ASSERT_TRUE(back);
    // Texts longer than the rows can hold are cut: the model to 27 characters and the version to
    // 19.
    EXPECT_EQ(back->model, std::string(27, 'M'));
    EXPECT_EQ(back->version, std::string(19, 'V'));
}

TEST(FirmwareIdentity, RefusesRowsThatAreNotBothParts) {
    const auto rows = EncodeIdentity({});
    // The part number is read from byte 4, so swapped or repeated rows are refused, and so are an
    // erased row and a part number of 3.
    EXPECT_FALSE(DecodeIdentity(rows[1], rows[0]));
    EXPECT_FALSE(DecodeIdentity(rows[0], rows[0]));
    FlashRow plain{};
    plain.fill(0xFF);
    EXPECT_EQ(IdentityPartOf(plain), 0);
    auto badPart = rows[0];
    badPart[4] = 3;
    EXPECT_EQ(IdentityPartOf(badPart), 0);
}

}  // namespace
}  // namespace overta::sim
