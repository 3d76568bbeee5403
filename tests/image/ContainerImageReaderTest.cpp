/*
 * Tests the container image reader by building images from a spec with the fixture builder,
 * corrupting one field at a time and checking which failure, reason, section validity and texts
 * result. Offsets come from the fixture constants, with code records and then section records
 * following the three back-to-back descriptors. Each test builds a fresh image, and most first
 * confirm the untouched bytes read cleanly so that any failure can only come from the change made
 * afterwards.
 */
#include <gtest/gtest.h>

#include <functional>

#include "shared/TextFormat.h"
#include "tests/image/ImageFixtures.h"

namespace overta::image::test {
namespace {

// Descriptor 3 follows descriptor 2 directly, so two descriptor sizes past descriptor 2 is the
// first code record.
constexpr std::size_t kCodeAt = kDescriptor2At + 2 * kDescriptorSize;  // where the writer puts them

// Three sections of 2, 0 and 32 records: one is empty, and one holds 32, the largest count the
// reader accepts, since 33 is refused below.
ImageSpec DefaultSpec() {
    ImageSpec spec = SpecFor(".66p", 6);
    spec.sectionRecordCounts = {2, 0, 32};
    return spec;
}

// Section records follow all code rows, counted across sections. In the default spec,
// recordsBefore 2 is the first record of section 2, because section 0 holds 2 and section 1 holds
// none.
std::size_t SectionAt(const BuiltImage& built, std::size_t recordsBefore) {
    return kCodeAt + built.codeRows * kFlashRecordSize + recordsBefore * kFlashRecordSize;
}

// The later cases show the order of checks: a flipped code record byte or descriptor 3 byte fails
// only the check word, but a flipped byte in descriptor 2 is reported as short code records, so
// that length check runs before the word.
TEST(ContainerImageReader, EachCheckFailsOnItsOwn) {
    struct Case {
        const char* name;
        std::function<void(std::vector<std::uint8_t>&, const BuiltImage&)> corrupt;
        ReadFailure expected;
    };
    const Case cases[] = {
        {"section count 0", [](auto& b, auto&) { platform::PutU16(b, kSectionCountAt, 0); }, ReadFailure::SectionCountZero},
        {"section count 21", [](auto& b, auto&) { platform::PutU16(b, kSectionCountAt, 21); }, ReadFailure::SectionCountCapacity},
        {"descriptor 1 kind 2", [](auto& b, auto&) { platform::PutU16(b, kDescriptor1At + kDescriptorKindAt, 2); }, ReadFailure::Descriptor},
        {"descriptor 1 size 36", [](auto& b, auto&) { platform::PutU16(b, kDescriptor1At + kDescriptorSizeAt, 36); }, ReadFailure::Descriptor},
        {"descriptor 2 kind 1", [](auto& b, auto&) { platform::PutU16(b, kDescriptor2At + kDescriptorKindAt, 1); }, ReadFailure::Descriptor},
        {"descriptor 2 size 32", [](auto& b, auto&) { platform::PutU16(b, kDescriptor2At + kDescriptorSizeAt, 32); }, ReadFailure::Descriptor},
        {"descriptor 3 beyond the file", [](auto& b, auto&) { platform::PutU32(b, kDescriptor1At + kDescriptorPositionAt, 0x100000); },
         ReadFailure::Descriptor},
        {"file ends in descriptor 2", [](auto& b, auto&) { b.resize(kDescriptor2At + 9); }, ReadFailure::Descriptor},
        {"code record count 2049", [](auto& b, auto&) { platform::PutU16(b, kDescriptor2At + kDescriptorCountAt, 2049); },
         ReadFailure::CodeRecordCapacity},
        {"file ends in the code records", [](auto& b, const BuiltImage& built) { b.resize(kCodeAt + built.codeRows * 36 - 1); },
         ReadFailure::CodeRecordsShort},
        {"section record count 33", [](auto& b, auto&) { platform::PutU16(b, kSectionRecordCountAt + 2, 33); },
         ReadFailure::SectionRecordCapacity},
        {"sections before the file", [](auto& b, auto&) { platform::PutU32(b, kSectionDataOffsetAt, 0); platform::PutU16(b, 0, 0x8000); },
         ReadFailure::SectionOffset},
        {"file ends in the last section", [](auto& b, auto&) { b.pop_back(); }, ReadFailure::SectionRecordsShort},
        {"check word", [](auto& b, auto&) { b[kContainerCheckWordAt] ^= 1; }, ReadFailure::ContainerCheckWord},
        {"code record byte", [](auto& b, auto&) { b[kCodeAt + 5] ^= 1; }, ReadFailure::ContainerCheckWord},
        {"descriptor 3 byte", [](auto& b, auto&) { b[kDescriptor2At + kDescriptorSize + 9] ^= 1; }, ReadFailure::ContainerCheckWord},
        {"descriptor 2 position byte", [](auto& b, auto&) { b[kDescriptor2At + 9] ^= 1; }, ReadFailure::CodeRecordsShort},
    };
    // The image is rebuilt for each case so that corruptions never stack, and the assert proves
    // the untouched bytes pass.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const BuiltImage built = Build(DefaultSpec());
        std::vector<std::uint8_t> bytes = built.bytes;
        ASSERT_TRUE(ReadContainer(bytes, *NewImage()).ok);
        c.corrupt(bytes, built);
        const ImageReadResult result = ReadContainer(bytes, *NewImage());
        EXPECT_FALSE(result.ok);
        EXPECT_EQ(result.failure, c.expected) << result.reason;
        EXPECT_FALSE(result.reason.empty());
    }
}

// A section whose sum does not match does not fail the read: the section is only marked not valid,
// and its computed sum and raw records are kept.
TEST(ContainerImageReader, WrongSectionSumLoadsWithTheSectionNotValid) {
    const BuiltImage built = Build(DefaultSpec());
    std::vector<std::uint8_t> bytes = built.bytes;
    bytes[SectionAt(built, 2) + 10] ^= 0x40;  // a record of section 2
    auto image = NewImage();
    const ImageReadResult result = ReadContainer(bytes, *image);
    ASSERT_TRUE(result.ok) << result.reason;
    EXPECT_TRUE(image->sections[0].valid);
    EXPECT_TRUE(image->sections[1].valid);  // empty: its sum is the seed
    EXPECT_EQ(image->sections[1].sum, 0xAA55);
    EXPECT_FALSE(image->sections[2].valid);
    // The sum covers exactly section 2's 32 records of 36 bytes as they stand after the flipped
    // bit.
    EXPECT_EQ(image->sections[2].sum, SectionSum(std::span(bytes).subspan(SectionAt(built, 2), 32 * 36)));
    EXPECT_EQ(image->sections[2].records[0][10], bytes[SectionAt(built, 2) + 10]);  // kept as read
}

TEST(ContainerImageReader, EverySectionTakesItsOwnRecords) {
    // Twenty sections of different sizes: each holds exactly its records of
    // the file and passes its sum; a file cut inside section 7 leaves the
    // sections before it whole and section 7 with the records that were there.
    ImageSpec spec = SpecFor(".66p", 3);
    spec.sectionRecordCounts.clear();
    // (j * 7) % 33 spreads counts over 0..32 (j = 0 gives 0, j = 5 gives 2, j = 14 gives 32), so
    // empty and full sections both occur.
    for (std::uint16_t j = 0; j < kSectionCapacity; ++j) spec.sectionRecordCounts.push_back(static_cast<std::uint16_t>((j * 7) % 33));
    const BuiltImage built = Build(spec);
    // before[j] is the number of section records ahead of section j; for example, before[7] sums
    // the counts of sections 0 to 6.
    std::vector<std::size_t> before{0};
    for (std::uint16_t count : spec.sectionRecordCounts) before.push_back(before.back() + count);

    auto image = NewImage();
    const ImageReadResult result = ReadContainer(built.bytes, *image);
    ASSERT_TRUE(result.ok) << result.reason;
    EXPECT_EQ(result.sectionsRead, kSectionCapacity);
    for (std::size_t j = 0; j < kSectionCapacity; ++j) {
        const auto bytes = image->sections[j].records.Bytes(spec.sectionRecordCounts[j]);
        EXPECT_TRUE(image->sections[j].valid) << j;
        EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), built.bytes.begin() + static_cast<std::ptrdiff_t>(SectionAt(built, before[j])))) << j;
    }

    std::vector<std::uint8_t> cut = built.bytes;
    // Section 7 has 49 % 33 = 16 records; the cut keeps two whole ones plus 5 bytes of the third,
    // so the reason reads 2 of 16.
    cut.resize(SectionAt(built, before[7] + 2) + 5);  // two whole records of section 7
    auto partial = NewImage();
    const ImageReadResult shortRead = ReadContainer(cut, *partial);
    EXPECT_EQ(shortRead.failure, ReadFailure::SectionRecordsShort);
    EXPECT_EQ(shortRead.reason, "section 7 records: 2 read of " + std::to_string(spec.sectionRecordCounts[7]));
    // sectionsRead counts only completed sections, 0 through 6.
    EXPECT_EQ(shortRead.sectionsRead, 7u);
    EXPECT_TRUE(partial->sections[6].valid);
    // The comparison runs to the end of the cut, so the 5 bytes of the partial third record must
    // also have been stored.
    EXPECT_TRUE(std::equal(cut.begin() + static_cast<std::ptrdiff_t>(SectionAt(built, before[7])), cut.end(),
                           partial->sections[7].records.Bytes(3).begin()));
}

// Stale validity and record bytes from an earlier read must be zeroed, while the block header
// belongs to another reader and survives.
TEST(ContainerImageReader, ClearsWhatAnEarlierReadLeftAndSetsFixedTexts) {
    auto image = NewImage();
    image->sections[5].valid = true;
    image->sections[5].records[0][0] = 0x77;
    image->codeRecords[100][3] = 0x77;
    image->blockHeader[0] = 33;  // block fields are not the container's
    const BuiltImage built = Build(DefaultSpec());
    const ImageReadResult result = ReadContainer(built.bytes, *image);
    ASSERT_TRUE(result.ok) << result.reason;
    EXPECT_FALSE(image->sections[5].valid);
    EXPECT_EQ(image->sections[5].records[0][0], 0);
    EXPECT_EQ(image->codeRecords[100][3], 0);
    EXPECT_EQ(image->blockHeader[0], 33);
    ASSERT_TRUE(result.texts);
    EXPECT_EQ(result.texts->seriesText, "Unknown");
    EXPECT_EQ(result.texts->touchText, "Unknown");
    // The CRC text is the firmware CRC as four upper-case hex digits after 0x.
    EXPECT_EQ(result.texts->crcText, Format("0x%04X", unsigned{built.firmwareCrc}));
    EXPECT_FALSE(result.texts->parameterCrcText);

    // Even a refused read clears them and decides the texts.
    image->sections[0].valid = true;
    std::vector<std::uint8_t> zero = built.bytes;
    platform::PutU16(zero, kSectionCountAt, 0);
    // Section count 0 is refused right after the first check, yet the clearing and the texts still
    // happen.
    const ImageReadResult refused = ReadContainer(zero, *image);
    EXPECT_FALSE(image->sections[0].valid);
    ASSERT_TRUE(refused.texts);
    EXPECT_EQ(refused.texts->crcText, Format("0x%04X", unsigned{built.firmwareCrc}));
}

// 0x8000 stored in the count field is treated as a negative count, so the reader reads no code
// records instead of refusing the file.
TEST(ContainerImageReader, NegativeCodeCountReadsNoCodeRecords) {
    const BuiltImage built = Build(DefaultSpec());
    std::vector<std::uint8_t> bytes = built.bytes;
    platform::PutU16(bytes, kDescriptor2At + kDescriptorCountAt, 0x8000);
    // Descriptor 2 changed, and no code record is summed: reseal the word.
    platform::PutU16(bytes, kContainerCheckWordAt,
           ContainerCheckWord({}, std::span(bytes).subspan(kDescriptor1At, 3 * kDescriptorSize)));
    auto image = NewImage();
    const ImageReadResult result = ReadContainer(bytes, *image);
    EXPECT_TRUE(result.ok) << result.reason;
    EXPECT_EQ(result.codeRecordsRead, 0u);
}

TEST(ContainerImageReader, DiagnoseShowsEveryCheck) {
    const BuiltImage built = Build(DefaultSpec());
    std::vector<std::uint8_t> bytes = built.bytes;
    platform::PutU16(bytes, kDescriptor1At + kDescriptorKindAt, 7);
    // Diagnose mode keeps going after a failed check and records each one, which is why descriptor
    // 2 and the three section sums still appear after descriptor 1 fails.
    const ImageReadResult result = ReadContainer(bytes, *NewImage(), ReadMode::Diagnose);
    EXPECT_EQ(result.failure, ReadFailure::Descriptor);
    std::vector<std::string> names;
    for (const CheckOutcome& check : result.checks) names.push_back(check.name + (check.passed ? "" : " FAILED"));
    // The check word fails as well because descriptor 1, which it covers, was changed without
    // resealing the word.
    EXPECT_EQ(names, (std::vector<std::string>{"section count", "descriptor 1 FAILED", "descriptor 2", "section 0 sum",
                                               "section 1 sum", "section 2 sum", "container check word FAILED"}));
}

}  // namespace
}  // namespace overta::image::test
