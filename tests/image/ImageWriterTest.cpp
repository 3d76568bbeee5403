/*
 * Builds an image of every family with the writer and reads it back through the block or container
 * reader. The records are then replayed, in programming order, into a model of the loader's flash.
 * That model must produce the header's firmware CRC and the identity the image names. Further
 * tests cover the old layout, a container with a longer header, the largest images the storage
 * holds, specs the writer must refuse, and family lookup by file name.
 */
#include <gtest/gtest.h>

#include <map>

#include "shared/TextFormat.h"
#include "sim/FirmwareConvention.h"
#include "tests/image/ImageFixtures.h"

namespace overta::image::test {
namespace {

// What the loader holds after a download: rows written by (page, block),
// unwritten flash reading 0xFF, and its binary check over the code area.
class LoaderFlash {
public:
    // Every record must pass its checksum before it is written. The row starts erased, so a record
    // shorter than 32 bytes leaves its tail at the erased value. A later write to the same page
    // and block replaces the whole row.
    void Write(std::span<const std::uint8_t, kFlashRecordSize> record) {
        ASSERT_TRUE(RecordChecksumMatches(record));
        sim::FlashRow row;
        row.fill(sim::kErasedByte);
        std::copy_n(record.begin() + kFlashRecordDataAt, record[kFlashRecordLengthAt], row.begin());
        rows_[sim::FlashRowIndex(record[kFlashRecordPageAt], record[kFlashRecordBlockAt])] = row;
    }
    template <std::size_t N>
    void WriteRun(const RecordRun<N>& run, std::size_t count) {
        for (std::size_t i = 0; i < count; ++i) Write(run[i]);
    }
    // Rows are walked from 0 while r × row size stays under the code area size, so a partial last
    // row still counts. Identity rows are skipped, and unwritten rows enter as erased bytes.
    // CRC-16-CCITT starts at 0xFFFF and is chained from row to row.
    std::uint16_t BinaryCrc(int loaderTypeCode, std::uint32_t codeLength) const {
        const std::uint32_t bytes = sim::CodeAreaBytes(loaderTypeCode, codeLength);
        std::uint16_t crc = 0xFFFF;
        for (std::uint32_t r = 0; r * sim::kFlashRowSize < bytes; ++r) {
            const sim::FlashRow row = Row(r);
            if (sim::IdentityPartOf(row) != 0) continue;
            crc = sim::Crc16Ccitt(row, crc);
        }
        return crc;
    }
    // Both identity parts are needed. If several rows carry the same part, the highest row index
    // wins, because std::map iterates in ascending key order.
    std::optional<sim::FirmwareIdentity> Identity() const {
        std::optional<sim::FlashRow> part1, part2;
        for (const auto& [index, row] : rows_) {
            if (sim::IdentityPartOf(row) == 1) part1 = row;
            if (sim::IdentityPartOf(row) == 2) part2 = row;
        }
        if (!part1 || !part2) return std::nullopt;
        return sim::DecodeIdentity(*part1, *part2);
    }
    std::size_t RowsWritten() const { return rows_.size(); }

private:
    // Returns a copy, either the written row or a freshly erased one.
    sim::FlashRow Row(std::uint32_t index) const {
        auto it = rows_.find(index);
        if (it != rows_.end()) return it->second;
        sim::FlashRow erased;
        erased.fill(sim::kErasedByte);
        return erased;
    }
    std::map<std::uint32_t, sim::FlashRow> rows_;
};

// The series text each block family's images show, upper-cased.
const std::map<std::string_view, std::string_view> kSeriesTextOfExtension{
    {".ovtp", "PCAP6100 SERIES"}, {".68p", "PCAP6800 SERIES"},  {".34p", "PCAP3400 SERIES"},
    {".681p", "PCAP6810 SERIES"}, {".682p", "PCAP6820 SERIES"}, {".341p", "PCAP3410 SERIES"},
    {".342p", "PCAP3420 SERIES"}, {".86p", "PCAP8620 SERIES"},  {".45p", "PCAP4500 SERIES"},
};

// Every family, read back and flashed: the loader's check passes and the
// controller would come up with the identity the image names.
TEST(ImageWriter, EveryFamilyReadsBackAndBootsWithItsIdentity) {
    for (const ImageFamily& family : ImageFamilies()) {
        SCOPED_TRACE(std::string(family.extension));
        // SpecFor gives 40 × 32 - 7 payload bytes, so the last of the 40 payload rows is padded.
        ImageSpec spec = SpecFor(family.extension, 40);
        spec.model = "q7x";
        spec.version = "2.05";
        spec.customerIndex = 3;
        spec.kernelVersion = 4;
        spec.parameterCrc = 0x4321;
        spec.parameterMajor = 1;
        spec.parameterMinor = 9;
        // Table 2 is left empty and table 4 is full at 32 records. The container families use
        // sectionRecordCounts instead, with one empty section and one full one.
        spec.extensionCounts = {3, 0, 2, 32};
        spec.sectionRecordCounts = {4, 32, 0, 1};
        const BuiltImage built = Build(spec);
        auto image = NewImage();
        LoaderFlash flash;
        std::uint16_t headerCrc = 0;
        std::uint32_t codeLength = 0;
        if (family.format == ImageFormat::Block) {
            const ImageReadResult result = ReadBlock(built.bytes, family.familyCode, *image);
            ASSERT_TRUE(result.ok) << result.reason;
            EXPECT_EQ(result.layout, ImageLayout::New);
            ASSERT_TRUE(result.texts);
            ASSERT_TRUE(kSeriesTextOfExtension.contains(family.extension));
            EXPECT_EQ(result.texts->seriesText, kSeriesTextOfExtension.at(family.extension));
            EXPECT_EQ(result.texts->modelText, "Q7X (C3)");
            EXPECT_EQ(result.texts->versionText, "2.05");
            EXPECT_EQ(result.texts->interfaceText, "USB");
            EXPECT_EQ(result.texts->touchText, "All Points");
            const auto& h = image->blockHeader;
            EXPECT_EQ(platform::GetU16(h, kMainRecordCountAt), built.codeRows);
            EXPECT_EQ(built.codeRows, 42u);  // 40 payload rows and 2 identity rows
            // Programming order: main records, tables 1, 2, 3, 4.
            flash.WriteRun(image->mainRecords, platform::GetU16(h, kMainRecordCountAt));
            for (std::size_t t = 0; t < 4; ++t) flash.WriteRun(image->extensionTables[t], spec.extensionCounts[t]);
            // 42 + 3 + 2 + 32 = 79 rows, so no two records of the image share a page and block.
            EXPECT_EQ(flash.RowsWritten(), 42u + 3 + 2 + 32);
            headerCrc = platform::GetU16(h, kFirmwareCrcAt);
            // The family with an extra record takes its code length from the record's 32-bit
            // value. Every other block family takes it from the 16-bit header field.
            codeLength = family.familyCode == kExtraRecordFamilyCode ? platform::GetU32(image->extraRecord, kExtraRecordValueAt)
                                                                     : platform::GetU16(h, kCodeLengthAt);
            if (SeriesCarriesParameterTexts(static_cast<std::uint8_t>(family.seriesCode))) {
                // What the header shows is what the controller will report.
                EXPECT_EQ(result.texts->parameterCrcText, Format("0x%04X", unsigned{built.identity.parameterCrc}));
                // Bytes 42..43 hold table 2's sum. With table 2 empty, the writer stores the
                // requested parameter CRC there.
                EXPECT_EQ(platform::GetU16(h, 42), 0x4321);  // table 2 is empty: the requested CRC
                // Bytes 50..51 hold table 3's sum. Its low byte must agree with the low byte of
                // the identity's parameter version.
                EXPECT_EQ(built.identity.parameterVersion & 0xFF, platform::GetU16(h, 50) & 0xFF);
            } else {
                // Without parameter texts, the identity takes the requested CRC and the version
                // 1.9 packed as 0x0109.
                EXPECT_EQ(built.identity.parameterCrc, 0x4321);
                EXPECT_EQ(built.identity.parameterVersion, 0x0109);
            }
        } else {
            const ImageReadResult result = ReadContainer(built.bytes, *image);
            ASSERT_TRUE(result.ok) << result.reason;
            // The code record count is read from the second descriptor, which starts
            // kDescriptorSize bytes into the descriptor area.
            const auto count = platform::GetU16(std::span(image->descriptors).subspan(kDescriptorSize), kDescriptorCountAt);
            flash.WriteRun(image->codeRecords, count);
            for (std::size_t j = 0; j < spec.sectionRecordCounts.size(); ++j) {
                EXPECT_TRUE(image->sections[j].valid);
                flash.WriteRun(image->sections[j].records, spec.sectionRecordCounts[j]);
            }
            headerCrc = platform::GetU16(image->containerHeader, kContainerFirmwareCrcAt);
            // The length is kept to 16 bits, as the container stores it. 2048 records make 65536,
            // which wraps to 0.
            codeLength = static_cast<std::uint16_t>(count * 32);
            EXPECT_EQ(built.identity.parameterVersion, 0x0109);
        }
        EXPECT_EQ(codeLength, built.codeLength);
        // The loader's CRC over the flashed rows must equal the CRC the header claims.
        EXPECT_EQ(flash.BinaryCrc(family.loaderTypeCode, codeLength), headerCrc);
        const auto identity = flash.Identity();
        ASSERT_TRUE(identity);
        EXPECT_EQ(*identity, built.identity);
        EXPECT_EQ(identity->typeCode, family.familyCode);
        EXPECT_EQ(identity->firmwareCrc, headerCrc);
        EXPECT_EQ(identity->model, "Q7X");
        EXPECT_EQ(identity->version, "2.05");
        EXPECT_EQ(identity->kernelVersion, 4);
    }
}

TEST(ImageWriter, OldLayoutAndContainerWithoutSectionsProgramTheSameCode) {
    ImageSpec spec = SpecFor(".ovtp", 3);
    spec.layout = ImageLayout::Old;
    const BuiltImage old = Build(spec);
    EXPECT_TRUE(ReadBlock(old.bytes, 4, *NewImage()).ok);
    // Bytes 1..16 must hold the 15-character text and its zero byte.
    EXPECT_EQ(std::string(old.bytes.begin() + 1, old.bytes.begin() + 17), std::string("KORU LOADER BIN\0", 16));
    spec.layout = ImageLayout::New;
    const BuiltImage fresh = Build(spec);
    // The same payload gives the same firmware CRC whichever header layout carries it.
    EXPECT_EQ(old.firmwareCrc, fresh.firmwareCrc);

    ImageSpec container = SpecFor(".66p", 3);
    container.containerHeaderSize = 80;
    const BuiltImage built = Build(container);
    // The header size field is read as a signed 16-bit value.
    EXPECT_EQ(static_cast<std::int16_t>(platform::GetU16(built.bytes, kContainerHeaderSizeAt)), 80);
    EXPECT_TRUE(ReadContainer(built.bytes, *NewImage()).ok);
}

TEST(ImageWriter, LargestImagesFillTheStorageExactly) {
    // 7168 main records; 2048 code records, whose code length wraps to 0.
    ImageSpec block = SpecFor(".86p");
    // The payload fills the main records to capacity once the 2 identity rows are added.
    block.payload = PatternBytes((kMainRecordCapacity - 2) * 32, 1);
    const BuiltImage big = Build(block);
    EXPECT_EQ(big.codeRows, kMainRecordCapacity);
    EXPECT_TRUE(ReadBlock(big.bytes, 18, *NewImage()).ok);

    ImageSpec container = SpecFor(".66p");
    container.payload = PatternBytes((kCodeRecordCapacity - 2) * 32, 2);
    // This uses 20 sections of 32 records each; the writer refuses a 21st section.
    container.sectionRecordCounts.assign(20, 32);
    const BuiltImage full = Build(container);
    EXPECT_EQ(full.codeLength, 0u);
    // For loader type 1, a code length of 0 yields the full 65536-byte code area.
    EXPECT_EQ(sim::CodeAreaBytes(1, full.codeLength), 65536u);
    EXPECT_TRUE(ReadContainer(full.bytes, *NewImage()).ok);

    // One more byte needs one more row, past capacity, so BuildImage yields no image.
    block.payload.resize(block.payload.size() + 1);
    EXPECT_FALSE(BuildImage(block).image);
    container.payload.resize(container.payload.size() + 1);
    EXPECT_FALSE(BuildImage(container).image);
}

TEST(ImageWriter, RefusesSpecsNoReaderCouldTake) {
    struct Case {
        const char* extension;
        std::function<void(ImageSpec&)> adjust;
    };
    // The cases are: table 2 over 32 records, a model or version longer than four characters, an
    // extra record count of 6 where at most 5 is read, and a container with no sections. The last
    // two are 21 sections and a section of 33 records. Each must fail with a non-empty error.
    const Case cases[] = {
        {".68p", [](ImageSpec& s) { s.extensionCounts[1] = 33; }},
        {".68p", [](ImageSpec& s) { s.model = "TOOLONG"; }},
        {".68p", [](ImageSpec& s) { s.version = "1.234"; }},
        {".45p", [](ImageSpec& s) { s.extraRecordCount = 6; }},
        {".66p", [](ImageSpec& s) { s.sectionRecordCounts.clear(); }},
        {".66p", [](ImageSpec& s) { s.sectionRecordCounts.assign(21, 1); }},
        {".66p", [](ImageSpec& s) { s.sectionRecordCounts = {33}; }},
    };
    for (const Case& c : cases) {
        ImageSpec spec = SpecFor(c.extension);
        c.adjust(spec);
        const BuildResult result = BuildImage(spec);
        EXPECT_FALSE(result.image);
        EXPECT_FALSE(result.error.empty());
    }
}

TEST(ImageWriter, FamiliesByFileName) {
    // Lookup ignores the directory and the case of the extension. "a.68" names no family, and a
    // name without a dot gives none. FamilyOfExtension also takes an extension without its dot.
    EXPECT_EQ(FamilyOfFileName("/x/FIRMWARE.OVTP")->familyCode, 4);
    EXPECT_EQ(FamilyOfFileName("a.681p")->familyCode, 10);
    EXPECT_EQ(FamilyOfFileName("a.45P")->familyCode, 20);
    EXPECT_EQ(FamilyOfFileName("a.66p")->format, ImageFormat::Container);
    EXPECT_FALSE(FamilyOfFileName("a.68"));
    EXPECT_FALSE(FamilyOfFileName("p"));
    EXPECT_EQ(FamilyOfExtension("342P")->familyCode, 13);
}

}  // namespace
}  // namespace overta::image::test
