/*
 * Tests the block image reader. Fixtures build a valid image from an ImageSpec, and each test
 * corrupts or trims its bytes. It then reads them through ReadBlock (bytes and a family code),
 * ReadBlockImage (a ByteSource plus BlockReadOptions) or ReadBlockImageFile (a path). Each test
 * checks the ImageReadResult (ok, the ReadFailure, the checks made, the extension records read and
 * dropped) and what landed in the image. Record offsets are counted from the header capacity and
 * the built image's codeRows, because main records follow the header and extension records follow
 * the main ones.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>

#include "shared/TextFormat.h"
#include "tests/image/ImageFixtures.h"
#include "tests/support/TestFolder.h"

namespace overta::image::test {
namespace {

// Main records start right after the header's full capacity when the image has no extra record; in
// the extra-record test the extra record's count byte sits at this offset instead.
constexpr std::size_t kMainAt = kBlockHeaderCapacity;  // no extra record

// Where record `i` of the extension records starts in a built image.
std::size_t ExtensionAt(const BuiltImage& built, std::size_t i) {
    // Skips every main record, then i extension records; for example, record 5 starts at kMainAt +
    // (codeRows + 5) * kFlashRecordSize.
    return kMainAt + built.codeRows * kFlashRecordSize + i * kFlashRecordSize;
}

ImageSpec DefaultSpec() {
    ImageSpec spec = SpecFor(".68p");
    spec.extensionCounts = {2, 2, 1, 1};
    return spec;
}

// Counts how far a reader got into its source.
class CountingSource final : public ByteSource {
public:
    explicit CountingSource(std::span<const std::uint8_t> bytes) : inner_(bytes) {}
    std::size_t Read(std::span<std::uint8_t> into) override {
        const std::size_t n = inner_.Read(into);
        bytesRead += n;
        return n;
    }
    bool Seek(std::int64_t offset) override { return inner_.Seek(offset); }
    std::size_t bytesRead = 0;

private:
    SpanSource inner_;
};

struct CorruptionCase {
    const char* name;
    // adjust shapes the spec before the build; corrupt then edits the built bytes and gets the
    // BuiltImage for its offsets.
    std::function<void(ImageSpec&)> adjust;  // before building
    std::function<void(std::vector<std::uint8_t>&, const BuiltImage&)> corrupt;
    ReadFailure expected;
};

TEST(BlockImageReader, EachCheckFailsOnItsOwn) {
    const auto none = [](ImageSpec&) {};
    const auto noExtensions = [](ImageSpec& s) { s.extensionCounts = {}; };
    // Each case breaks one thing and expects one failure code. Extension counts and sums are
    // changed without ResealHeader, yet headerCheckWordFailed must stay false for them, which
    // shows the check word does not cover those fields.
    const CorruptionCase cases[] = {
        {"header length 55", none, [](auto& b, auto&) { b[0] = 55; }, ReadFailure::HeaderLength},
        {"header length 255", none, [](auto& b, auto&) { b[0] = 255; }, ReadFailure::HeaderLength},
        {"check word", none, [](auto& b, auto&) { b[kHeaderCheckWordAt] ^= 1; }, ReadFailure::HeaderCheckWord},
        {"model byte", none, [](auto& b, auto&) { b[kModelCodeAt] ^= 0x20; }, ReadFailure::HeaderCheckWord},
        {"CRC low byte", none, [](auto& b, auto&) { b[kFirmwareCrcAt] ^= 1; }, ReadFailure::HeaderCheckWord},
        {"empty file", none, [](auto& b, auto&) { b.clear(); }, ReadFailure::HeaderCheckWord},
        {"table 2 sum word", none, [](auto& b, auto&) { b[kExtensionSumAt[1]] ^= 1; }, ReadFailure::ExtensionTableSum},
        {"table 4 sum word", none, [](auto& b, auto&) { b[kExtensionSumAt[3]] ^= 1; }, ReadFailure::ExtensionTableSum},
        {"extension data with its checksum",
         none,
         [](auto& b, const BuiltImage& built) {
             const std::size_t at = ExtensionAt(built, 0);
             // Data and the record's checksum byte change together; the case expects the table sum
             // to be what fails.
             b[at + kFlashRecordDataAt] += 1;
             b[at + kFlashRecordChecksumAt] += 1;
         },
         ReadFailure::ExtensionTableSum},
        {"first extension record checksum",  // dropped: the others move up a slot
         none, [](auto& b, const BuiltImage& built) { b[ExtensionAt(built, 0) + kFlashRecordChecksumAt] ^= 1; },
         ReadFailure::ExtensionTableSum},
        {"last extension record checksum",  // dropped: table 4 stays short
         none, [](auto& b, const BuiltImage& built) { b[ExtensionAt(built, 5) + kFlashRecordChecksumAt] ^= 1; },
         ReadFailure::ExtensionTableShort},
        {"file ends in the extension records", none, [](auto& b, const BuiltImage& built) { b.resize(ExtensionAt(built, 5) + 35); },
         ReadFailure::ExtensionTableShort},
        {"file ends in the main records", noExtensions, [](auto& b, auto&) { b.resize(kMainAt + 2 * 36 + 35); },
         ReadFailure::MainRecordsShort},
        {"main record byte", none, [](auto& b, auto&) { b[kMainAt + 40] ^= 0x10; }, ReadFailure::ImageChecksum},
        {"main record page byte", none, [](auto& b, auto&) { b[kMainAt + 36] ^= 0x01; }, ReadFailure::ImageChecksum},
        {"main record sum word",
         none,
         [](auto& b, auto&) {
             // The stored main sum is changed and the header resealed, so the header passes and
             // only the image checksum over the main records disagrees.
             b[kMainRecordSumAt + 3] ^= 0x80;
             ResealHeader(b);
         },
         ReadFailure::ImageChecksum},
        {"record data size 33",
         none,
         [](auto& b, auto&) {
             // 33 is one past the 32-byte record data size; resealing makes the size check, not
             // the check word, the one that fails.
             platform::PutU16(b, kRecordDataSizeAt, 33);
             ResealHeader(b);
         },
         ReadFailure::RecordDataSize},
        {"main record count 7169",
         none,
         [](auto& b, auto&) {
             // Resealed so that the count alone is wrong.
             platform::PutU16(b, kMainRecordCountAt, 7169);
             ResealHeader(b);
         },
         ReadFailure::MainRecordCapacity},
        {"extension table 3 count 33", none, [](auto& b, auto&) { platform::PutU16(b, kExtensionCountAt[2], 33); },
         ReadFailure::ExtensionTableCapacity},
        {"extension table 1 count 0xFFFF", none, [](auto& b, auto&) { platform::PutU16(b, kExtensionCountAt[0], 0xFFFF); },
         ReadFailure::ExtensionTableCapacity},
    };
    // Each case starts from a fresh build and first confirms that the unbroken bytes read ok, so a
    // failure can only come from that case's corruption.
    for (const CorruptionCase& c : cases) {
        SCOPED_TRACE(c.name);
        ImageSpec spec = DefaultSpec();
        c.adjust(spec);
        const BuiltImage built = Build(spec);
        std::vector<std::uint8_t> bytes = built.bytes;
        ASSERT_TRUE(ReadBlock(bytes, 6, *NewImage()).ok);
        c.corrupt(bytes, built);
        auto image = NewImage();
        const ImageReadResult result = ReadBlock(bytes, 6, *image);
        EXPECT_FALSE(result.ok);
        EXPECT_EQ(result.failure, c.expected);
        EXPECT_FALSE(result.reason.empty());
        // The flag is set only when the failure is the check word, never alongside another failure
        // code.
        EXPECT_EQ(result.headerCheckWordFailed, c.expected == ReadFailure::HeaderCheckWord);
        // The update tool stops at the first failure: it is the last check made.
        ASSERT_FALSE(result.checks.empty());
        EXPECT_FALSE(result.checks.back().passed);
    }
}

TEST(BlockImageReader, ExtraRecordOnlyForThe4500FamilyAndAtMostFive) {
    ImageSpec spec = SpecFor(".45p");
    spec.extraRecordCount = 5;
    BuiltImage built = Build(spec);
    auto image = NewImage();
    ImageReadResult result = ReadBlock(built.bytes, 20, *image);
    ASSERT_TRUE(result.ok) << result.reason;
    // The extra record's first byte is its count (5), and its value field holds codeRows * 32.
    EXPECT_EQ(image->extraRecord[0], 5);
    EXPECT_EQ(platform::GetU32(image->extraRecord, kExtraRecordValueAt), built.codeRows * 32);

    std::vector<std::uint8_t> six = built.bytes;
    // With an extra record present, its count byte sits at kMainAt; 6 is one past the five
    // allowed.
    six[kMainAt] = 6;
    result = ReadBlock(six, 20, *image);
    EXPECT_EQ(result.failure, ReadFailure::ExtraRecordCount);

    // Another family with the flag set reads no extra record and keeps the
    // one it held.
    built = Build(SpecFor(".68p"));
    std::vector<std::uint8_t> flagged = built.bytes;
    flagged[kExtraRecordFlagAt] = 1;  // outside the check word
    // Sentinel bytes show whether a read writes extraRecord at all.
    image->extraRecord = {9, 9, 9, 9, 9};
    result = ReadBlock(flagged, 6, *image);
    EXPECT_TRUE(result.ok) << result.reason;
    EXPECT_EQ(image->extraRecord, (std::array<std::uint8_t, 5>{9, 9, 9, 9, 9}));
    // The 4500 family with the flag clear: no extra record either.
    flagged[kExtraRecordFlagAt] = 0;
    // The same bytes, now read with family code 20.
    result = ReadBlock(flagged, 20, *image);
    EXPECT_TRUE(result.ok) << result.reason;
    EXPECT_EQ(image->extraRecord[0], 9);
}

TEST(BlockImageReader, RefusesWithoutReadingFurther) {
    const BuiltImage built = Build(DefaultSpec());
    struct Case {
        const char* name;
        std::function<void(std::vector<std::uint8_t>&)> corrupt;
        // Most bytes the source may hand out before the read is refused.
        std::size_t mostBytesRead;
    };
    const Case cases[] = {
        {"header length 55", [](auto& b) { b[0] = 55; }, 1},
        {"check word", [](auto& b) { b[kHeaderCheckWordAt] ^= 1; }, 1 + 54},
        {"main count above capacity",
         [](auto& b) {
             platform::PutU16(b, kMainRecordCountAt, 0xFFFF);
             ResealHeader(b);
         },
         1 + 54},
        {"record size above 32",
         [](auto& b) {
             platform::PutU16(b, kRecordDataSizeAt, 0xFFFF);
             ResealHeader(b);
         },
         1 + 54},
    };
    // One byte for the header length plus 54 for the header: every refusal here must come from the
    // header before any record is read.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::uint8_t> bytes = built.bytes;
        c.corrupt(bytes);
        // A file that really holds that many records: a reader that trusted
        // the count would write past its storage.
        bytes.resize(bytes.size() + 0x10000 * 36, 0x5A);
        CountingSource source(bytes);
        auto image = NewImage();
        // Sentinel in the first main slot; it must survive, which proves no record was written.
        image->mainRecords[0][0] = 0xEE;
        BlockReadOptions options;
        options.familyCode = 6;
        EXPECT_FALSE(ReadBlockImage(source, options, *image).ok);
        EXPECT_LE(source.bytesRead, c.mostBytesRead);
        EXPECT_EQ(image->mainRecords[0][0], 0xEE);
    }
}

TEST(BlockImageReader, OldLayoutSkipsTheCheckWordAndShowsFixedTexts) {
    ImageSpec spec = DefaultSpec();
    spec.layout = ImageLayout::Old;
    BuiltImage built = Build(spec);
    built.bytes[kHeaderCheckWordAt] ^= 0xFF;  // no meaning in the old layout
    auto image = NewImage();
    const ImageReadResult result = ReadBlock(built.bytes, 6, *image);
    ASSERT_TRUE(result.ok) << result.reason;
    EXPECT_EQ(result.layout, ImageLayout::Old);
    ASSERT_TRUE(result.texts);
    EXPECT_EQ(result.texts->seriesText, "Unknown");
    // The old layout yields fixed texts: "Unknown" for the series, the firmware CRC as four
    // upper-case hex digits, and no parameter CRC at all.
    EXPECT_EQ(result.texts->crcText, Format("0x%04X", unsigned{built.firmwareCrc}));
    EXPECT_FALSE(result.texts->parameterCrcText);

    // The old text with a nonzero byte 16 is a new-layout header.
    built.bytes[16] = 'X';
    // The check word was flipped earlier, so once the header is read as the new layout it fails
    // there.
    EXPECT_EQ(ReadBlock(built.bytes, 6, *image).failure, ReadFailure::HeaderCheckWord);
}

TEST(BlockImageReader, HooksSeeTheLayoutAndCanRefuseTheHeader) {
    const BuiltImage built = Build(DefaultSpec());
    SpanSource source(built.bytes);
    std::vector<ImageLayout> layouts;
    std::vector<std::string> seen;
    BlockReadOptions options;
    options.familyCode = 6;
    options.customerNames = CustomerTable();
    // onLayout is told the layout once per read; acceptHeader sees the header texts and refuses
    // the image by returning false.
    options.onLayout = [&](ImageLayout layout) { layouts.push_back(layout); };
    options.acceptHeader = [&](const ImageTexts& texts) {
        seen.push_back(texts.seriesText);
        return false;
    };
    auto image = NewImage();
    const ImageReadResult result = ReadBlockImage(source, options, *image);
    EXPECT_EQ(result.failure, ReadFailure::HeaderRefused);
    EXPECT_EQ(layouts, std::vector<ImageLayout>{ImageLayout::New});
    EXPECT_EQ(seen, std::vector<std::string>{"PCAP6800 SERIES"});
    EXPECT_FALSE(result.headerCheckWordFailed);

    // A header that fails its check word never reaches the compatibility check.
    std::vector<std::uint8_t> bad = built.bytes;
    bad[kHeaderCheckWordAt] ^= 1;
    SpanSource badSource(bad);
    seen.clear();
    EXPECT_EQ(ReadBlockImage(badSource, options, *image).failure, ReadFailure::HeaderCheckWord);
    EXPECT_TRUE(seen.empty());
}

TEST(BlockImageReader, DiagnoseGoesOnAndReportsEveryFailure) {
    const BuiltImage built = Build(DefaultSpec());
    std::vector<std::uint8_t> bytes = built.bytes;
    bytes[kHeaderCheckWordAt] ^= 1;
    bytes[kExtensionSumAt[1]] ^= 1;
    bytes[kMainAt + 100] ^= 1;
    // Diagnose mode goes on checking after a failure and records every outcome in result.checks.
    const ImageReadResult result = ReadBlock(bytes, 6, *NewImage(), ReadMode::Diagnose);
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.failure, ReadFailure::HeaderCheckWord);  // the first one
    std::vector<std::string> failed;
    for (const CheckOutcome& check : result.checks)
        if (!check.passed) failed.push_back(check.name);
    // Failures come in check order: the header, then extension table 2, then the main records.
    EXPECT_EQ(failed, (std::vector<std::string>{"header check word", "extension table 2 sum", "main record sum"}));
}

TEST(BlockImageReader, FillRuleOddCaseComesOutWhole) {
    // Tables 1 and 2 empty, table 3 not: the first good record lands nowhere.
    ImageSpec spec = SpecFor(".681p");
    spec.extensionCounts = {0, 0, 3, 0};
    const BuiltImage built = Build(spec);
    auto image = NewImage();
    const ImageReadResult result = ReadBlock(built.bytes, 10, *image);
    ASSERT_TRUE(result.ok) << result.reason;
    // Four records are read for three placed, because the leading one counts as read but lands in
    // no table.
    EXPECT_EQ(result.extensionRecordsRead, 4u);
    EXPECT_EQ(result.extensionTableFilled, (std::array<std::uint16_t, 4>{0, 0, 3, 0}));
    for (std::size_t k = 0; k < 3; ++k) {
        // Entry k of table 3 is file record 1 + k, just past the filler.
        const std::size_t at = ExtensionAt(built, 1 + k);
        EXPECT_TRUE(std::equal(image->extensionTables[2][k].begin(), image->extensionTables[2][k].end(),
                               built.bytes.begin() + static_cast<std::ptrdiff_t>(at)));
    }
    // Without the leading record, table 3 would stay one short.
    std::vector<std::uint8_t> withoutFiller = built.bytes;
    const std::size_t filler = ExtensionAt(built, 0);
    withoutFiller.erase(withoutFiller.begin() + static_cast<std::ptrdiff_t>(filler),
                        withoutFiller.begin() + static_cast<std::ptrdiff_t>(filler + 36));
    // Removes the leading record's 36 bytes and lowers the stored record count to 3 to match.
    platform::PutU16(withoutFiller, kExtensionRecordCountAt, 3);
    EXPECT_EQ(ReadBlock(withoutFiller, 10, *image).failure, ReadFailure::ExtensionTableShort);
}

TEST(BlockImageReader, ShortRecordsKeepTheirBytesAtTheStartOfTheSlot) {
    // S = 28: records of 32 bytes in the file.
    constexpr std::size_t kS = 28, kCount = 3, kSize = kS + 4;
    // Header built by hand: length byte 54, series '3', customer index "XX", three main records of
    // data size 28, their sum, and then the check word from ResealHeader.
    std::vector<std::uint8_t> bytes(kBlockHeaderCapacity);
    bytes[0] = 54;
    bytes[kSeriesCodeAt] = '3';
    bytes[kCustomerIndexAt] = bytes[kCustomerIndexAt + 1] = 'X';
    platform::PutU16(bytes, kMainRecordCountAt, kCount);
    platform::PutU16(bytes, kRecordDataSizeAt, kS);
    const std::vector<std::uint8_t> records = PatternBytes(kCount * kSize, 77);
    platform::PutU32(bytes, kMainRecordSumAt, ImageChecksum32(records));
    ResealHeader(bytes);
    bytes.insert(bytes.end(), records.begin(), records.end());
    auto image = NewImage();
    // This is the last byte of the third slot (byte 35), past the 32 bytes the record fills.
    image->mainRecords.Bytes(kCount).back() = 0xEE;  // must not survive
    const ImageReadResult result = ReadBlock(bytes, 6, *image);
    ASSERT_TRUE(result.ok) << result.reason;
    for (std::size_t i = 0; i < kCount; ++i) {
        for (std::size_t b = 0; b < kSize; ++b) EXPECT_EQ(image->mainRecords[i][b], records[i * kSize + b]);
        // Slot bytes 32 to 35 come out zero.
        for (std::size_t b = kSize; b < 36; ++b) EXPECT_EQ(image->mainRecords[i][b], 0);
    }
}

TEST(BlockImageReader, ShortExtensionRecordsAreCompletedWithZerosBeforeTheirChecks) {
    // S = 28: extension records of 32 bytes; byte 34 of the completed record
    // is 0, so only a record whose RecordChecksum8 comes to 0 passes.
    constexpr std::size_t kS = 28, kSize = kS + 4;
    std::vector<std::uint8_t> bytes(kBlockHeaderCapacity);
    bytes[0] = 54;
    bytes[kSeriesCodeAt] = '3';
    bytes[kCustomerIndexAt] = bytes[kCustomerIndexAt + 1] = 'X';
    platform::PutU16(bytes, kRecordDataSizeAt, kS);
    // With no main records, the stored main sum is just the checksum's seed.
    platform::PutU32(bytes, kMainRecordSumAt, kImageChecksumSeed);  // no main records
    // These start zero-filled, so bytes 32 to 35 of each record already hold the zeros the reader
    // completes it with.
    std::array<std::array<std::uint8_t, 36>, 3> records{};
    for (std::size_t r = 0; r < records.size(); ++r) {
        const std::vector<std::uint8_t> data = PatternBytes(kSize, static_cast<std::uint32_t>(50 + r));
        std::copy(data.begin(), data.end(), records[r].begin());
        // Records 0 and 2 pass; record 1 is one off and is dropped.
        records[r][2] = static_cast<std::uint8_t>(records[r][2] - RecordChecksum8Of(records[r]) + (r == 1));
        // Only the first 32 bytes of each record go into the file.
        bytes.insert(bytes.end(), records[r].begin(), records[r].begin() + kSize);
    }
    // Three extension records are in the file and table 1 expects two of them: records 0 and 2.
    platform::PutU16(bytes, kExtensionRecordCountAt, 3);
    platform::PutU16(bytes, kExtensionCountAt[0], 2);
    std::vector<std::uint8_t> table(records[0].begin(), records[0].end());
    table.insert(table.end(), records[2].begin(), records[2].end());
    // The table sum covers the two completed 36-byte records, zero tails included.
    platform::PutU16(bytes, kExtensionSumAt[0], ExtensionTableSum(table));
    ResealHeader(bytes);

    auto image = NewImage();
    image->extensionTables[0][0][35] = 0xEE;  // the zeros must replace it
    const ImageReadResult result = ReadBlock(bytes, 6, *image);
    ASSERT_TRUE(result.ok) << result.reason;
    EXPECT_EQ(result.extensionRecordsRead, 3u);
    EXPECT_EQ(result.extensionRecordsDropped, 1u);
    // Table 1 holds records 0 and 2 exactly as completed.
    EXPECT_TRUE(std::equal(table.begin(), table.end(), image->extensionTables[0].Bytes(2).begin()));
}

TEST(BlockImageReader, ManyExtensionRecordsAreReadWhole) {
    // Full tables behind 300 dropped records: more records than any one read
    // of the reader takes, from memory and from a file.
    ImageSpec spec = SpecFor(".68p");
    spec.extensionCounts = {32, 32, 32, 32};
    const BuiltImage built = Build(spec);
    constexpr std::size_t kDropped = 300;
    std::vector<std::uint8_t> bytes = built.bytes;
    const std::size_t first = ExtensionAt(built, 0);
    std::vector<std::uint8_t> dropped = PatternBytes(kDropped * 36, 5);
    for (std::size_t r = 0; r < kDropped; ++r) {
        std::span<std::uint8_t, 36> record(dropped.data() + r * 36, 36);
        // Each checksum is set one above the computed value so that every inserted record fails
        // its own check and is dropped.
        record[kFlashRecordChecksumAt] = static_cast<std::uint8_t>(RecordChecksum8Of(record) + 1);
    }
    bytes.insert(bytes.begin() + static_cast<std::ptrdiff_t>(first), dropped.begin(), dropped.end());
    // The record count becomes 300 dropped plus the 128 good records that fill four tables of 32.
    platform::PutU16(bytes, kExtensionRecordCountAt, static_cast<std::uint16_t>(kDropped + 128));

    const overta::testing::ScopedTestFolder folder("block-reader");
    const std::filesystem::path path = folder.File("many.68p");
    {
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    BlockReadOptions options;
    options.familyCode = 6;
    for (const bool fromFile : {false, true}) {
        SCOPED_TRACE(fromFile ? "file" : "memory");
        auto image = NewImage();
        const ImageReadResult result = fromFile ? ReadBlockImageFile(path.string(), options, *image) : ReadBlock(bytes, 6, *image);
        ASSERT_TRUE(result.ok) << result.reason;
        EXPECT_EQ(result.extensionRecordsRead, kDropped + 128);
        EXPECT_EQ(result.extensionRecordsDropped, kDropped);
        for (std::size_t t = 0; t < 4; ++t)
            EXPECT_TRUE(std::equal(image->extensionTables[t].Bytes(32).begin(), image->extensionTables[t].Bytes(32).end(),
                                   built.bytes.begin() + static_cast<std::ptrdiff_t>(ExtensionAt(built, 32 * t))))
                << t;
    }
    std::filesystem::remove(path);

    // Cut inside a record far into them: only whole records count.
    bytes.resize(first + 400 * 36 + 20);
    const ImageReadResult cut = ReadBlock(bytes, 6, *NewImage());
    EXPECT_EQ(cut.failure, ReadFailure::ExtensionTableShort);
    EXPECT_EQ(cut.extensionRecordsRead, 400u);
    EXPECT_EQ(cut.extensionTableFilled, (std::array<std::uint16_t, 4>{32, 32, 32, 4}));
}

TEST(BlockImageReader, ReadsFromAFileAndReportsAMissingOne) {
    const BuiltImage built = Build(DefaultSpec());
    const overta::testing::ScopedTestFolder folder("block-reader");
    const std::filesystem::path path = folder.File("test.68p");
    {
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(built.bytes.data()), static_cast<std::streamsize>(built.bytes.size()));
    }
    BlockReadOptions options;
    options.familyCode = 6;
    auto image = NewImage();
    EXPECT_TRUE(ReadBlockImageFile(path.string(), options, *image).ok);
    // Once the file is removed, the same call reports that it cannot open it.
    std::filesystem::remove(path);
    EXPECT_EQ(ReadBlockImageFile(path.string(), options, *image).failure, ReadFailure::CannotOpen);
}

}  // namespace
}  // namespace overta::image::test
