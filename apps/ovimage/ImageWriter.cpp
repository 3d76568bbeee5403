/*
 * Builds a firmware image file's bytes from an ImageSpec, in the block or container format set by
 * the family. The payload is cut into numbered FlashRecord rows. The CRC of those rows goes into
 * two identity rows appended after them, and then the header's counts, sums and check words are
 * computed over the finished records. Filler data for extension tables and sections comes from
 * PatternBytes, so the same spec always yields the same bytes. A spec that breaks a limit returns
 * only BuildResult.error, with no image.
 */
#include "apps/ovimage/ImageWriter.h"

#include <algorithm>

#include "updater/image/BlockImageFormat.h"
#include "updater/image/ContainerImageFormat.h"
#include "updater/image/ExtensionFill.h"
#include "updater/image/FirmwareImage.h"
#include "updater/image/FlashRecord.h"
#include "updater/image/ImageHeaderText.h"
#include "updater/image/ImageSums.h"
#include "platform/LittleEndian.h"

namespace overta::image {

namespace {

// Seeds for PatternBytes. The table or section index is added to the seed so that each one gets
// different filler.
constexpr std::uint32_t kBlockPatternSeed = 0x0B10C000;
constexpr std::uint32_t kSectionPatternSeed = 0x5EC00000;

// Changes only ASCII a to z. The identity gets upper-cased model and version, while the block
// header keeps the spec's own case.
std::string UpperCased(std::string text) {
    for (char& c : text)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return text;
}

void Append(std::vector<std::uint8_t>& out, const FlashRecord& record) {
    const FlashRecordBytes bytes = EncodeFlashRecord(record);
    out.insert(out.end(), bytes.begin(), bytes.end());
}

// The code rows: the payload 32 bytes a row, then the identity rows. The
// identity's firmware CRC is filled in once the CRC of the rows before it is
// known.
struct CodeArea {
    std::vector<std::uint8_t> records;  // FlashRecord bytes, row i at i * 36
    // Number of rows in records, and also the next row number that AppendIdentity assigns.
    std::size_t rows = 0;
};

CodeArea PayloadRows(const std::vector<std::uint8_t>& payload) {
    CodeArea area;
    // Ceiling division: a 70-byte payload gives 3 rows, the last one carrying 6 bytes; an empty
    // payload gives 0 rows.
    const std::size_t rows = (payload.size() + kFlashRecordDataSize - 1) / kFlashRecordDataSize;
    for (std::size_t r = 0; r < rows; ++r) {
        const std::size_t at = r * kFlashRecordDataSize;
        const std::size_t n = std::min(kFlashRecordDataSize, payload.size() - at);
        Append(area.records, MakeFlashRecord(static_cast<std::uint16_t>(r),
                                             std::span<const std::uint8_t>(payload.data() + at, n)));
    }
    area.rows = rows;
    return area;
}

void AppendIdentity(CodeArea& area, const sim::FirmwareIdentity& identity) {
    const std::array<sim::FlashRow, 2> rows = sim::EncodeIdentity(identity);
    for (const sim::FlashRow& row : rows) {
        // Identity rows continue the numbering, so after 3 payload rows they become rows 3 and 4.
        Append(area.records, MakeFlashRecord(static_cast<std::uint16_t>(area.rows), row));
        ++area.rows;
    }
}

// rows already includes the identity rows. The limits are checked in this order, and only the
// first failure's message is returned.
std::optional<std::string> CheckBlockSpec(const ImageSpec& spec, std::size_t rows) {
    if (rows > kMainRecordCapacity)
        return "the payload needs more than " + std::to_string(kMaxBlockPayloadRows) + " code rows (" +
               std::to_string(kMainRecordCapacity) + " main records, the last 2 of them the identity)";
    for (std::size_t t = 0; t < kExtensionTableCount; ++t)
        if (spec.extensionCounts[t] > kExtensionTableCapacity) return "an extension table holds at most 32 records";
    if (spec.model.size() > kModelCodeSize) return "the model code has at most 4 characters";
    if (spec.version.size() > kVersionSize) return "the version has at most 4 characters";
    if (spec.extraRecordCount > kExtraRecordMaxCount) return "the extra record count is at most 5";
    return std::nullopt;
}

BuildResult BuildBlockImage(const ImageSpec& spec) {
    BuildResult result;
    CodeArea area = PayloadRows(spec.payload);
    // Checked with the identity rows counted, before anything is written.
    if (auto error = CheckBlockSpec(spec, area.rows + kIdentityRowCount)) {
        result.error = *error;
        return result;
    }

    // Extension tables first: for series '6'..'9' their sums are part of
    // what the identity says.
    std::array<std::vector<std::uint8_t>, kExtensionTableCount> tables;
    std::array<std::uint16_t, kExtensionTableCount> sums{};
    for (std::size_t t = 0; t < kExtensionTableCount; ++t) {
        // Each table's filler is generated as one block and cut into 32-byte slices. Record k of
        // table t is numbered kExtensionRowBase + 32 * t + k, so the tables occupy separate
        // 32-number ranges.
        const std::vector<std::uint8_t> data =
            PatternBytes(spec.extensionCounts[t] * kFlashRecordDataSize, kBlockPatternSeed + static_cast<std::uint32_t>(t));
        for (std::size_t k = 0; k < spec.extensionCounts[t]; ++k)
            Append(tables[t], MakeFlashRecord(static_cast<std::uint16_t>(kExtensionRowBase + 32 * t + k),
                                              std::span<const std::uint8_t>(data).subspan(k * kFlashRecordDataSize,
                                                                                          kFlashRecordDataSize)));
        sums[t] = ExtensionTableSum(tables[t]);
    }

    std::array<std::uint8_t, kBlockHeaderCapacity> header{};
    header[kHeaderLengthAt] = static_cast<std::uint8_t>(kBlockHeaderCapacity);
    // The spec's series code overrides the family's default.
    const char series = spec.seriesCode.value_or(spec.family.seriesCode);
    // The old layout writes only the loader text here. It gets no identity fields and, further
    // down, no header check word.
    if (spec.layout == ImageLayout::Old) {
        std::copy(kOldLayoutText.begin(), kOldLayoutText.end(), header.begin() + kOldLayoutTextAt);
    } else {
        header[kSeriesCodeAt] = static_cast<std::uint8_t>(series);
        std::copy(spec.model.begin(), spec.model.end(), header.begin() + kModelCodeAt);
        std::copy(spec.version.begin(), spec.version.end(), header.begin() + kVersionAt);
        header[kInterfaceCodeAt] = static_cast<std::uint8_t>(spec.interfaceCode);
        header[kTouchPointsAt] = static_cast<std::uint8_t>(spec.touchCode);
        if (spec.customerIndex) {
            platform::PutU16(header, kCustomerIndexAt, *spec.customerIndex);
        } else {
            // Both bytes carry the no-customer mark, which ImageInfo prints as none.
            header[kCustomerIndexAt] = header[kCustomerIndexAt + 1] = kNoCustomerMark;
        }
    }

    // Sum words: the table's sum when it has records; for series '6'..'9'
    // an empty table 2, 4 or 3 carries the parameter CRC, major or minor.
    const bool parameterSeries = spec.layout == ImageLayout::New && SeriesCarriesParameterTexts(static_cast<std::uint8_t>(series));
    std::array<std::uint16_t, kExtensionTableCount> sumWords{};
    // The default words place the CRC at index 1, the minor at index 2 and the major at index 3. A
    // table that has records then overwrites its slot with its real sum.
    if (parameterSeries) sumWords = {0, spec.parameterCrc, spec.parameterMinor, spec.parameterMajor};
    for (std::size_t t = 0; t < kExtensionTableCount; ++t) {
        if (spec.extensionCounts[t] != 0) sumWords[t] = sums[t];
        platform::PutU16(header, kExtensionCountAt[t], spec.extensionCounts[t]);
        platform::PutU16(header, kExtensionSumAt[t], sumWords[t]);
    }

    sim::FirmwareIdentity identity;
    identity.typeCode = static_cast<std::uint8_t>(spec.family.familyCode);
    identity.kernelVersion = spec.kernelVersion;
    identity.model = spec.identityModel.value_or(UpperCased(spec.model));
    identity.version = UpperCased(spec.version);
    if (parameterSeries) {
        // Taking values from the sum words keeps the header and the identity in agreement. Only
        // low bytes count: sumWords[3]=0x0102 and sumWords[2]=0x0304 give 0x0204.
        identity.parameterCrc = sumWords[1];
        identity.parameterVersion = static_cast<std::uint16_t>(((sumWords[3] & 0xFF) << 8) | (sumWords[2] & 0xFF));
    } else {
        identity.parameterCrc = spec.parameterCrc;
        // Otherwise the major goes in the high byte and the minor in the low byte, straight from
        // the spec.
        identity.parameterVersion = static_cast<std::uint16_t>((spec.parameterMajor << 8) | spec.parameterMinor);
    }
    // Computed over the payload rows only, before the identity rows that carry the CRC are
    // appended.
    identity.firmwareCrc = CodeAreaCrc(area.records);
    AppendIdentity(area, identity);

    const std::size_t rows = area.rows;
    const bool withExtra = spec.family.familyCode == kExtraRecordFamilyCode;
    platform::PutU16(header, kMainRecordCountAt, static_cast<std::uint16_t>(rows));
    // The 32-bit sum covers every main record, including the two identity rows.
    platform::PutU32(header, kMainRecordSumAt, ImageChecksum32(area.records));
    platform::PutU16(header, kRecordDataSizeAt, static_cast<std::uint16_t>(kStandardRecordDataSize));
    // In the block header the code length word holds the row count; the extra record, when
    // present, holds bytes.
    platform::PutU16(header, kCodeLengthAt, static_cast<std::uint16_t>(rows));
    platform::PutU16(header, kFirmwareCrcAt, identity.firmwareCrc);
    header[kExtraRecordFlagAt] = withExtra ? 1 : 0;

    // When tables 1 and 2 are empty but 3 or 4 has records, one empty record numbered just past
    // the last table's range is inserted and counted. Counts {0,0,5,0} therefore give an extension
    // record count of 6.
    const bool needsFiller = spec.extensionCounts[0] == 0 && spec.extensionCounts[1] == 0 &&
                             (spec.extensionCounts[2] != 0 || spec.extensionCounts[3] != 0);
    std::size_t extensionRecords = needsFiller ? 1 : 0;
    for (std::uint16_t count : spec.extensionCounts) extensionRecords += count;
    platform::PutU16(header, kExtensionRecordCountAt, static_cast<std::uint16_t>(extensionRecords));
    // Must come after every other header write, since the check word is computed over the finished
    // header.
    if (spec.layout == ImageLayout::New) platform::PutU16(header, kHeaderCheckWordAt, HeaderCheckWord(header));

    BuiltImage image;
    std::vector<std::uint8_t>& out = image.bytes;
    out.assign(header.begin(), header.end());
    if (withExtra) {
        std::array<std::uint8_t, kExtraRecordSize> extra{};
        extra[kExtraRecordCountAt] = spec.extraRecordCount;
        // Code size in bytes, e.g. 10 rows give 320.
        platform::PutU32(extra, kExtraRecordValueAt, static_cast<std::uint32_t>(rows * kFlashRecordDataSize));
        out.insert(out.end(), extra.begin(), extra.end());
        image.codeLength = static_cast<std::uint32_t>(rows * kFlashRecordDataSize);
    } else {
        image.codeLength = static_cast<std::uint32_t>(rows);
    }
    out.insert(out.end(), area.records.begin(), area.records.end());
    // The filler sits between the main records and table 1.
    if (needsFiller)
        Append(out, MakeFlashRecord(static_cast<std::uint16_t>(kExtensionRowBase + 32 * kExtensionTableCount),
                                    std::span<const std::uint8_t>()));
    // Tables in the fill rule's order: 1, 2, 3, 4.
    for (const std::vector<std::uint8_t>& table : tables) out.insert(out.end(), table.begin(), table.end());

    image.identity = identity;
    image.firmwareCrc = identity.firmwareCrc;
    image.codeRows = rows;
    result.image = std::move(image);
    return result;
}

// rows includes the identity rows. The first limit that fails sets the error, and no bytes are
// built.
BuildResult BuildContainerImage(const ImageSpec& spec) {
    BuildResult result;
    CodeArea area = PayloadRows(spec.payload);
    const std::size_t rows = area.rows + kIdentityRowCount;
    const std::size_t sectionCount = spec.sectionRecordCounts.size();
    if (rows > kCodeRecordCapacity)
        result.error = "the payload needs more than " + std::to_string(kMaxContainerPayloadRows) + " code rows (" +
                       std::to_string(kCodeRecordCapacity) + " code records, the last 2 of them the identity)";
    else if (sectionCount == 0 || sectionCount > kSectionCapacity) result.error = "a container has 1 to 20 sections";
    else if (std::any_of(spec.sectionRecordCounts.begin(), spec.sectionRecordCounts.end(),
                         [](std::uint16_t n) { return n > kSectionRecordCapacity; }))
        result.error = "a section holds at most 32 records";
    if (!result.error.empty()) return result;

    sim::FirmwareIdentity identity;
    identity.typeCode = static_cast<std::uint8_t>(spec.family.familyCode);
    identity.kernelVersion = spec.kernelVersion;
    identity.model = spec.identityModel.value_or(UpperCased(spec.model));
    identity.version = UpperCased(spec.version);
    identity.parameterCrc = spec.parameterCrc;
    identity.parameterVersion = static_cast<std::uint16_t>((spec.parameterMajor << 8) | spec.parameterMinor);
    identity.firmwareCrc = CodeAreaCrc(area.records);
    AppendIdentity(area, identity);

    // Layout: header, descriptors 1, 2 and 3, code records, sections.
    constexpr std::size_t kDescriptor3At = kDescriptor2At + kDescriptorSize;
    constexpr std::size_t kCodeAt = kDescriptor3At + kDescriptorSize;
    // Sections start right after the code records, which are 36 bytes each.
    const std::size_t sectionsAt = kCodeAt + area.records.size();

    std::array<std::uint8_t, kDescriptorCount * kDescriptorSize> descriptors{};
    auto putDescriptor = [&](std::size_t n, std::uint16_t kind, std::uint16_t size, std::uint16_t count, std::uint32_t position) {
        std::span<std::uint8_t> d = std::span<std::uint8_t>(descriptors).subspan(n * kDescriptorSize, kDescriptorSize);
        platform::PutU16(d, kDescriptorKindAt, kind);
        platform::PutU16(d, kDescriptorSizeAt, size);
        platform::PutU16(d, kDescriptorCountAt, count);
        platform::PutU32(d, kDescriptorPositionAt, position);
    };
    // Descriptor 1 points at descriptor 3 with count 1, descriptor 2 at the code records with
    // count rows, and descriptor 3 at the sections. Positions are relative to
    // kDescriptorPositionBase.
    putDescriptor(0, kDescriptor1Kind, kDescriptor1Size, 1, static_cast<std::uint32_t>(kDescriptor3At - kDescriptorPositionBase));
    putDescriptor(1, kDescriptor2Kind, kDescriptor2Size, static_cast<std::uint16_t>(rows),
                  static_cast<std::uint32_t>(kCodeAt - kDescriptorPositionBase));
    putDescriptor(2, 3, static_cast<std::uint16_t>(kDescriptorSize), static_cast<std::uint16_t>(sectionCount),
                  static_cast<std::uint32_t>(sectionsAt - kDescriptorPositionBase));

    std::array<std::uint8_t, kContainerHeaderSize> header{};
    platform::PutU16(header, kContainerHeaderSizeAt, static_cast<std::uint16_t>(spec.containerHeaderSize));
    // Measured from the header size the spec gives, not the real one: sections at 1000 and a
    // header size of 64 give 936.
    platform::PutU32(header, kSectionDataOffsetAt, static_cast<std::uint32_t>(sectionsAt - static_cast<std::size_t>(spec.containerHeaderSize)));
    // Covers the code records and the descriptors, so all three descriptors must be written first.
    platform::PutU16(header, kContainerCheckWordAt, ContainerCheckWord(area.records, descriptors));
    platform::PutU16(header, kContainerFirmwareCrcAt, identity.firmwareCrc);
    platform::PutU16(header, kSectionCountAt, static_cast<std::uint16_t>(sectionCount));

    std::vector<std::uint8_t> sections;
    for (std::size_t j = 0; j < sectionCount; ++j) {
        const std::uint16_t count = spec.sectionRecordCounts[j];
        const std::vector<std::uint8_t> data =
            PatternBytes(count * kFlashRecordDataSize, kSectionPatternSeed + static_cast<std::uint32_t>(j));
        std::vector<std::uint8_t> bytes;
        for (std::size_t k = 0; k < count; ++k)
            Append(bytes, MakeFlashRecord(static_cast<std::uint16_t>(kSectionRowBase + 32 * j + k),
                                          std::span<const std::uint8_t>(data).subspan(k * kFlashRecordDataSize,
                                                                                      kFlashRecordDataSize)));
        platform::PutU16(header, kSectionRecordCountAt + 2 * j, count);
        // Each section's count and sum fill its own 2-byte slot in the header.
        platform::PutU16(header, kSectionSumAt + 2 * j, SectionSum(bytes));
        sections.insert(sections.end(), bytes.begin(), bytes.end());
    }

    BuiltImage image;
    image.bytes.assign(header.begin(), header.end());
    image.bytes.insert(image.bytes.end(), descriptors.begin(), descriptors.end());
    image.bytes.insert(image.bytes.end(), area.records.begin(), area.records.end());
    image.bytes.insert(image.bytes.end(), sections.begin(), sections.end());
    image.identity = identity;
    image.firmwareCrc = identity.firmwareCrc;
    // Wraps to 16 bits, matching what ImageInfo prints: 2100 rows give 67200 bytes, stored as
    // 1664.
    image.codeLength = static_cast<std::uint32_t>((rows * kFlashRecordDataSize) & 0xFFFF);
    image.codeRows = rows;
    result.image = std::move(image);
    return result;
}

}  // namespace

// Scrambles the seed once, then takes one linear congruential step per byte and keeps the top 8
// bits. The same seed always gives the same bytes, and a count of 0 gives none.
std::vector<std::uint8_t> PatternBytes(std::size_t count, std::uint32_t seed) {
    std::vector<std::uint8_t> bytes(count);
    std::uint32_t state = seed * 2654435761u + 1;
    for (std::uint8_t& byte : bytes) {
        state = state * 1664525u + 1013904223u;
        byte = static_cast<std::uint8_t>(state >> 24);
    }
    return bytes;
}

std::uint16_t CodeAreaCrc(std::span<const std::uint8_t> recordBytes) {
    std::uint16_t crc = 0xFFFF;
    // Walks whole 36-byte records only, so a trailing partial record is ignored. Rows where
    // sim::IdentityPartOf is non-zero are left out, and the CRC chains from 0xFFFF over each
    // remaining row's data.
    for (std::size_t at = 0; at + kFlashRecordSize <= recordBytes.size(); at += kFlashRecordSize) {
        const std::span<const std::uint8_t> data = recordBytes.subspan(at + kFlashRecordDataAt, kFlashRecordDataSize);
        if (sim::IdentityPartOf(data) != 0) continue;
        crc = sim::Crc16Ccitt(data, crc);
    }
    return crc;
}

BuildResult BuildImage(const ImageSpec& spec) {
    // Any format other than Container builds a block image.
    return spec.family.format == ImageFormat::Container ? BuildContainerImage(spec) : BuildBlockImage(spec);
}

}  // namespace overta::image
