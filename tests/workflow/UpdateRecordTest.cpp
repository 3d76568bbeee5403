/*
 * Pins down the 52-byte update record: where each field sits, its byte order, and how decoding
 * checks the fixed tag and mark. It shows how BuildUpdateRecord derives the previous identity from
 * the model name and version text. It also shows how MarkEraseStart and MarkFinished fill the
 * record as an update goes on, and which type codes write records or build them. Every layout fact
 * is read back from the encoded bytes through the offset constants.
 */
#include "updater/workflow/UpdateRecord.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace overta::workflow {
namespace {

TEST(UpdateRecordCodec, EveryFieldLandsAtItsOffsetLittleEndian) {
    UpdateRecord record;
    record.editionIndex = 0x00B2;
    record.deviceWord2 = 0x5A31;
    record.previousModelCode = 0x1A00;
    record.previousVersionCode = 0x320A;
    record.newModelCode = 0x1B01;
    record.newVersionCode = 0x330B;
    record.finished = true;
    record.previousVersionText = "-AB";
    record.newVersionText = "-CDE";
    record.year = 25;
    record.month = 12;
    record.day = 31;
    record.eraseStart = {23, 58, 59};
    record.finish = {0, 1, 2};
    // kRecordStatusSuccess encodes as 1 in the status byte.
    record.status = kRecordStatusSuccess;

    // Layout: reserved 0-1, tag 2-3, edition 4-5, device word 6-7, previous codes 8-11, fixed FF
    // FF at 12-13, new codes 14-17, finished mark 18-19, two 8-byte texts 20-35, date 36-38, erase
    // and finish times 39-44, status 45 and reserved 46-51, with every word stored low byte first.
    const std::vector<std::uint8_t> expected = {
        0x00, 0x00, 0x27, 0x23, 0xB2, 0x00, 0x31, 0x5A,          // reserved, tag, edition, word2
        0x00, 0x1A, 0x0A, 0x32, 0xFF, 0xFF,                      // previous codes, fixed mark
        0x01, 0x1B, 0x0B, 0x33, 0xFF, 0xFF,                      // new codes, finished mark
        '-', 'A', 'B', 0, 0, 0, 0, 0,                            // previous text
        '-', 'C', 'D', 'E', 0, 0, 0, 0,                          // new text
        25, 12, 31, 23, 58, 59, 0, 1, 2, 1,                      // date, times, status
        0, 0, 0, 0, 0, 0};                                       // reserved
    const UpdateRecordBytes bytes = EncodeUpdateRecord(record);
    EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin(), bytes.end()), expected);

    const auto decoded = DecodeUpdateRecord(bytes);
    ASSERT_TRUE(decoded.has_value());
    // Decoding returns every field unchanged, so no field is lost between the two directions.
    EXPECT_EQ(*decoded, record);
}

TEST(UpdateRecordCodec, DecodeRefusesBytesWithoutTagOrFixedMark) {
    // A default record still carries the tag and fixed mark, so it decodes.
    UpdateRecordBytes bytes = EncodeUpdateRecord(UpdateRecord{});
    ASSERT_TRUE(DecodeUpdateRecord(bytes).has_value());
    UpdateRecordBytes badTag = bytes;
    // Flipping a single bit of the tag is enough to be refused.
    badTag[kRecordTagOffset] ^= 0x01;
    EXPECT_FALSE(DecodeUpdateRecord(badTag).has_value());
    UpdateRecordBytes badMark = bytes;
    badMark[kRecordFixedMarkOffset + 1] = 0x00;
    EXPECT_FALSE(DecodeUpdateRecord(badMark).has_value());
}

TEST(UpdateRecordCodec, VersionTextKeepsSevenCharactersAndItsTerminator) {
    UpdateRecord record;
    // Longer than seven characters, so it is cut to "-ABCDEF".
    record.previousVersionText = "-ABCDEFGHIJ";
    record.newVersionText = "1234567";
    const UpdateRecordBytes bytes = EncodeUpdateRecord(record);
    EXPECT_EQ(std::string(bytes.begin() + kRecordPreviousTextOffset, bytes.begin() + kRecordPreviousTextOffset + 8),
              std::string("-ABCDEF\0", 8));
    EXPECT_EQ(std::string(bytes.begin() + kRecordNewTextOffset, bytes.begin() + kRecordNewTextOffset + 8),
              std::string("1234567\0", 8));
    // The default year stays 0, because the eighth text byte is always the terminator and a cut
    // text never runs past its 8 bytes.
    EXPECT_EQ(bytes[kRecordYearOffset], 0) << "the cut text must not spill into the date";
}

struct BuildCase {
    const char* name;
    std::int32_t typeCode;
    const char* modelName;
    const char* version;
    std::uint16_t modelCode;
    std::uint16_t versionCode;
    const char* versionText;
};

class UpdateRecordBuild : public ::testing::TestWithParam<BuildCase> {};

TEST_P(UpdateRecordBuild, PreviousIdentityComesFromTheControllerOrItsLoader) {
    const BuildCase& c = GetParam();
    const platform::LocalTime now{2025, 7, 14, 9, 30, 45, 0};
    // Edition 17 and device word 0x7713 go straight into the record, and the date is taken from
    // now.
    const UpdateRecord record = BuildUpdateRecord(c.typeCode, c.modelName, c.version, 17, 0x7713, now);
    EXPECT_EQ(record.previousModelCode, c.modelCode);
    EXPECT_EQ(record.previousVersionCode, c.versionCode);
    EXPECT_EQ(record.previousVersionText, c.versionText);

    const UpdateRecordBytes bytes = EncodeUpdateRecord(record);
    EXPECT_EQ(bytes[kRecordEditionOffset], 17);
    EXPECT_EQ(bytes[kRecordDeviceWord2Offset], 0x13);
    EXPECT_EQ(bytes[kRecordDeviceWord2Offset + 1], 0x77);
    EXPECT_EQ(bytes[kRecordYearOffset], 25);
    EXPECT_EQ(bytes[kRecordMonthOffset], 7);
    EXPECT_EQ(bytes[kRecordDayOffset], 14);
    // Erase and finish times are all 0xFF until they are marked.
    for (std::size_t i = kRecordEraseTimeOffset; i < kRecordStatusOffset; ++i) {
        EXPECT_EQ(bytes[i], 0xFF) << "time byte " << i << " unset";
    }
    // A status of 0xFF marks an update that has not ended yet.
    EXPECT_EQ(bytes[kRecordStatusOffset], 0xFF) << "status byte: update in progress";
    // The new model, new version and finished mark stay zero until MarkFinished.
    for (std::size_t i = kRecordNewModelOffset; i < kRecordPreviousTextOffset; ++i) {
        EXPECT_EQ(bytes[i], 0) << "new identity byte " << i << " empty before success";
    }
}

// The model code is the four characters after the dash read as hex, or those after PCAP. The
// version code packs the digits one per nibble, then shifts by four bits and adds the suffix's
// first letter as a base-36 value: "3.20-AB" gives 0x320 << 4 + 10 = 0x320A, and the text after
// the digits, "-AB". For loader types the model code depends on the type alone: 0x68FF for 3, 19
// and 21, and 0x34FF for 7 and 15, with version code 0 and text LOADER.
INSTANTIATE_TEST_SUITE_P(
    Types, UpdateRecordBuild,
    ::testing::Values(
        BuildCase{"Family6800", 6, "P6800-1A00", "3.20-AB", 0x1A00, 0x320A, "-AB"},
        BuildCase{"Afe6810NoSuffix", 10, "P6810-8350", "5.120", 0x8350, 0x5120, ""},
        BuildCase{"Family6100", 4, "PCAP6100", "1.05-AB", 0x6100, 0x105A, "-AB"},
        BuildCase{"NoPrefixKeepsZero", 6, "OTHER", "3.201", 0x0000, 0x3201, ""},
        BuildCase{"Loader6800", 3, "P6800 LOADER", "1.00", 0x68FF, 0, "LOADER"},
        BuildCase{"Loader6800Refined", 19, "P6800 LOADER", "1.00", 0x68FF, 0, "LOADER"},
        BuildCase{"Loader4500", 21, "P4500-8350 LOADER", "1.00", 0x68FF, 0, "LOADER"},
        BuildCase{"Loader3400", 7, "P3400 LOADER", "1.00", 0x34FF, 0, "LOADER"},
        BuildCase{"Loader3400Refined", 15, "P3400 LOADER", "1.00", 0x34FF, 0, "LOADER"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(UpdateRecordBuild, YearIsTakenModulo256AndNoEditionIsAllOnes) {
    // Year 2300 is stored as (2300 - 2000) % 256 = 44, and edition -1 becomes 0xFFFF.
    const UpdateRecord record = BuildUpdateRecord(6, "P6800-1A00", "3.20", -1, 0, {2300, 1, 2, 3, 4, 5, 0});
    const UpdateRecordBytes bytes = EncodeUpdateRecord(record);
    EXPECT_EQ(bytes[kRecordYearOffset], (2300 - 2000) % 256);
    EXPECT_EQ(bytes[kRecordEditionOffset], 0xFF);
    EXPECT_EQ(bytes[kRecordEditionOffset + 1], 0xFF);
    // A real edition index passes through unchanged.
    EXPECT_EQ(EditionIndexField(178), 178);
}

TEST(UpdateRecordLifecycle, EraseThenFinishFillsTimesAndTheNewIdentity) {
    UpdateRecord record = BuildUpdateRecord(20, "P4500-8350", "1.020", 3, 0x3C76, {2026, 2, 3, 10, 0, 0, 0});
    // Only the erase time is filled; the finish time and finished mark keep their built values.
    MarkEraseStart(record, {2026, 2, 3, 10, 1, 2, 0});
    UpdateRecordBytes bytes = EncodeUpdateRecord(record);
    EXPECT_EQ(bytes[kRecordEraseTimeOffset], 10);
    EXPECT_EQ(bytes[kRecordEraseTimeOffset + 1], 1);
    EXPECT_EQ(bytes[kRecordEraseTimeOffset + 2], 2);
    EXPECT_EQ(bytes[kRecordFinishTimeOffset], 0xFF);
    EXPECT_EQ(bytes[kRecordFinishedMarkOffset], 0);

    // Sets the finish time, new identity and finished mark, but not the status, which the caller
    // sets.
    MarkFinished(record, 20, "P4500-8350", "1.10-X", {2026, 2, 3, 10, 4, 5, 0});
    record.status = kRecordStatusSuccess;
    bytes = EncodeUpdateRecord(record);
    EXPECT_EQ(bytes[kRecordFinishTimeOffset], 10);
    EXPECT_EQ(bytes[kRecordFinishTimeOffset + 1], 4);
    EXPECT_EQ(bytes[kRecordFinishTimeOffset + 2], 5);
    EXPECT_EQ(bytes[kRecordNewModelOffset], 0x50);
    EXPECT_EQ(bytes[kRecordNewModelOffset + 1], 0x83);
    // "1.10" packs to 0x110 and 'X' has base-36 value 33, so 0x110 << 4 + 33 = 0x1121, with the
    // letter carrying past its nibble.
    EXPECT_EQ(bytes[kRecordNewVersionOffset], 0x21) << "'X' counts 33, as the codes have always been parsed";
    EXPECT_EQ(bytes[kRecordNewVersionOffset + 1], 0x11);
    EXPECT_EQ(bytes[kRecordFinishedMarkOffset], 0xFF);
    EXPECT_EQ(bytes[kRecordFinishedMarkOffset + 1], 0xFF);
    // Reads the text up to its terminator, which leaves only the suffix "-X".
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&bytes[kRecordNewTextOffset])), "-X");
    EXPECT_EQ(bytes[kRecordStatusOffset], 1);
    EXPECT_EQ(record.previousVersionCode, 0x1020) << "the previous identity stays";
}

TEST(UpdateRecordGroups, WritingAndBuildingTypes) {
    // Checks each code from -1 to 22; every writing type is also a building type, and codes 10 to
    // 19 build records without writing them.
    for (std::int32_t code = -1; code <= 22; ++code) {
        const bool writing = code == 3 || code == 6 || code == 7 || code == 8 || code == 20 || code == 21;
        const bool building = code == 3 || code == 6 || code == 7 || code == 8 || (code >= 10 && code <= 21);
        EXPECT_EQ(IsRecordWritingType(code), writing) << code;
        EXPECT_EQ(IsRecordBuildingType(code), building) << code;
    }
}

}  // namespace
}  // namespace overta::workflow
