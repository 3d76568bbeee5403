/*
 * Tests the fixed-size byte encoding of a HID device record. The path is stored NUL-terminated in
 * the first 512 bytes, followed by two 32-bit numbers and two 16-bit words in little-endian from
 * offset 512. Decoding reads a path field that has no NUL but refuses a buffer that is too short.
 */
#include "device/HidDeviceRecord.h"

#include <gtest/gtest.h>

#include <string>

namespace overta::device {
namespace {

TEST(HidDeviceRecord, EncodesLittleEndianAtFixedOffsets) {
    HidDeviceRecord r;
    r.SetPath("ovsim/a/hid#vid_04e7&pid_006a&col03");
    // The values are chosen so that bytes 512 to 523 read 1 to 12 in order, which holds only if
    // the fields are little-endian and packed without gaps.
    r.number1 = 0x04030201;
    r.number2 = 0x08070605;
    r.word1 = 0x0A09;
    r.word2 = 0x0C0B;
    const auto bytes = EncodeHidDeviceRecord(r);
    EXPECT_EQ(bytes[0], 'o');
    EXPECT_EQ(bytes[r.Path().size()], 0);
    for (std::uint8_t i = 0; i < 12; ++i) EXPECT_EQ(bytes[512 + i], i + 1) << int{i};

    const auto back = DecodeHidDeviceRecord(bytes);
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->Path(), r.Path());
    EXPECT_EQ(back->number1, r.number1);
    EXPECT_EQ(back->number2, r.number2);
    EXPECT_EQ(back->word1, r.word1);
    EXPECT_EQ(back->word2, r.word2);
}

TEST(HidDeviceRecord, PathIsAlwaysTerminated) {
    HidDeviceRecord r;
    r.SetPath(std::string(600, 'x'));
    // The 600 characters are cut to 511, so the last of the 512 path bytes holds the NUL.
    EXPECT_EQ(r.Path().size(), 511u);
    EXPECT_EQ(r.path[511], '\0');

    HidDeviceRecordBytes raw{};
    raw.fill('y');  // no NUL anywhere in the path field
    const auto decoded = DecodeHidDeviceRecord(raw);
    ASSERT_TRUE(decoded.has_value());
    EXPECT_EQ(decoded->Path(), std::string(511, 'y'));

    // 523 bytes is one short of the 524 (512 + 12) that a record needs, so decoding fails.
    EXPECT_FALSE(DecodeHidDeviceRecord(std::span<const std::uint8_t>(raw.data(), 523)).has_value());
    EXPECT_FALSE(HidDeviceRecord{}.HasPath());
}

}  // namespace
}  // namespace overta::device
