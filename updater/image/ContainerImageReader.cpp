/*
 * Reads a container image from a ByteSource into a FirmwareImage and records each check in an
 * ImageReadResult through a CheckLog; a fatal entry is always followed by returning. One read at
 * the start brings in the header and descriptors 1 and 2. Descriptor 3, the code records and the
 * section data are each reached by seeking to an offset built from header or descriptor fields.
 * Section sums only mark sections valid or not, and the container check word over the code records
 * and all three descriptors comes last. ReadContainerImageFile wraps this in a FileSource and
 * reports a file that does not open as a failure.
 */
#include "updater/image/ContainerImageReader.h"

#include <algorithm>

#include "updater/image/ImageSums.h"
#include "platform/LittleEndian.h"
#include "updater/image/ReadFailures.h"

namespace overta::image {

using detail::CheckLog;

namespace {

// Descriptor n, counted from 0, is the n-th 10-byte slice of image.descriptors: n = 2 covers bytes
// 20 to 29.
std::span<std::uint8_t> Descriptor(FirmwareImage& image, std::size_t n) {
    return std::span<std::uint8_t>(image.descriptors).subspan(n * kDescriptorSize, kDescriptorSize);
}

// Only container fields are zeroed here; the block-image fields are left as they are.
void ClearContainer(FirmwareImage& image) {
    for (ImageSection& section : image.sections) {
        section.records.Clear();
        section.sum = 0;
        section.valid = false;
    }
    image.codeRecords.Clear();
    image.descriptors.fill(0);
}

}  // namespace

ImageReadResult ReadContainerImage(ByteSource& source, FirmwareImage& image, ReadMode mode) {
    ImageReadResult result;
    result.checks.reserve(32);
    CheckLog log(result, mode);
    // Cleared first, so an exit at any point below leaves only what this read stored.
    ClearContainer(image);
    // The header and descriptors 1 and 2 follow one another: one read.
    std::array<std::uint8_t, kContainerHeaderSize + 2 * kDescriptorSize> head{};
    // head is zero-initialised, so on a short file the header copy below holds zeros beyond the
    // bytes actually read.
    const std::size_t headGot = source.Read(head);
    std::array<std::uint8_t, kContainerHeaderSize>& header = image.containerHeader;
    std::copy_n(head.begin(), kContainerHeaderSize, header.begin());

    ImageTexts texts;
    texts.seriesText = texts.modelText = texts.versionText = texts.interfaceText = texts.touchText = "Unknown";
    texts.crcText = CrcText(platform::GetU16(header, kContainerFirmwareCrcAt));
    // The texts are stored before any check, so a refused read still reports them.
    result.texts = texts;

    const std::size_t sectionCount = platform::GetU16(header, kSectionCountAt);
    if (!log.Check(sectionCount != 0, ReadFailure::SectionCountZero, "section count",
                   Format("%zu, at least 1", sectionCount)))
        return log.Finish();
    // This bound keeps the per-section loops inside image.sections and inside the 20 count and sum
    // words.
    if (sectionCount > kSectionCapacity) {
        log.Fatal(ReadFailure::SectionCountCapacity, "section count", Format("%zu, at most %zu", sectionCount, kSectionCapacity));
        return log.Finish();
    }

    // Descriptors 1 and 2 follow the header; descriptor 3 is where 1 says.
    struct Expected {
        std::uint16_t kind;
        std::uint16_t size;
    };
    constexpr std::array<Expected, 2> kExpected{{{kDescriptor1Kind, kDescriptor1Size}, {kDescriptor2Kind, kDescriptor2Size}}};
    for (std::size_t d = 0; d < 2; ++d) {
        std::span<std::uint8_t> descriptor = Descriptor(image, d);
        const std::size_t at = kContainerHeaderSize + d * kDescriptorSize;
        // The number of this descriptor's bytes that the first read covered. With headGot 175 and
        // d = 1, at is 172, so got is 3 and the read stops.
        const std::size_t got = std::min(kDescriptorSize, headGot > at ? headGot - at : 0);
        std::copy_n(head.begin() + static_cast<std::ptrdiff_t>(at), got, descriptor.begin());
        if (got != kDescriptorSize) {
            log.Fatal(ReadFailure::Descriptor, Format("descriptor %zu", d + 1), Format("%zu of %zu bytes", got, kDescriptorSize));
            return log.Finish();
        }
        const std::uint16_t kind = platform::GetU16(descriptor, kDescriptorKindAt);
        const std::uint16_t size = platform::GetU16(descriptor, kDescriptorSizeAt);
        if (!log.Check(kind == kExpected[d].kind && size == kExpected[d].size, ReadFailure::Descriptor,
                       Format("descriptor %zu", d + 1),
                       Format("kind %u size %u, expected kind %u size %u", kind, size, kExpected[d].kind, kExpected[d].size)))
            return log.Finish();
    }
    // The unsigned 32-bit position is widened to 64 bits, so adding 82 cannot wrap: 0xFFFFFFFF
    // gives 4294967377.
    const std::int64_t descriptor3At = std::int64_t{platform::GetU32(Descriptor(image, 0), kDescriptorPositionAt)} + kDescriptorPositionBase;
    {
        source.Seek(descriptor3At);
        // An offset past the end gives a short read here, which the size check turns into a
        // failure.
        const std::size_t got = source.Read(Descriptor(image, 2));
        if (got != kDescriptorSize) {
            log.Fatal(ReadFailure::Descriptor, "descriptor 3",
                      Format("%zu of %zu bytes at offset %lld", got, kDescriptorSize, static_cast<long long>(descriptor3At)));
            return log.Finish();
        }
    }

    const std::span<const std::uint8_t> descriptor2 = Descriptor(image, 1);
    // The count is signed: 0x8000 reads as -32768, passes the bound below and becomes zero
    // records.
    const auto codeCount = static_cast<std::int16_t>(platform::GetU16(descriptor2, kDescriptorCountAt));
    if (codeCount > static_cast<std::int64_t>(kCodeRecordCapacity)) {
        log.Fatal(ReadFailure::CodeRecordCapacity, "code record count", Format("%d, at most %zu", codeCount, kCodeRecordCapacity));
        return log.Finish();
    }
    const std::size_t codeRecords = codeCount > 0 ? static_cast<std::size_t>(codeCount) : 0;
    source.Seek(std::int64_t{platform::GetU32(descriptor2, kDescriptorPositionAt)} + kDescriptorPositionBase);
    std::span<std::uint8_t> codeBytes = image.codeRecords.Bytes(codeRecords);
    // Bytes are divided by 36 and rounded down, so a partial last record counts as missing.
    result.codeRecordsRead = source.Read(codeBytes) / kFlashRecordSize;
    if (result.codeRecordsRead != codeRecords) {
        log.Fatal(ReadFailure::CodeRecordsShort, "code records", Format("%zu read of %zu", result.codeRecordsRead, codeRecords));
        return log.Finish();
    }

    // A signed 16-bit header size plus an unsigned 32-bit offset: 162 and 100 give 262. When Seek
    // refuses the result (SpanSource refuses any negative one), the read stops.
    const std::int64_t sectionsAt = std::int64_t{static_cast<std::int16_t>(platform::GetU16(header, kContainerHeaderSizeAt))} +
                                    std::int64_t{platform::GetU32(header, kSectionDataOffsetAt)};
    if (!source.Seek(sectionsAt)) {
        log.Fatal(ReadFailure::SectionOffset, "section data", Format("at offset %lld", static_cast<long long>(sectionsAt)));
        return log.Finish();
    }
    // The sections follow one another: one read for all of them (as far as
    // the first count above a section's capacity), then each section takes
    // its records in turn.
    std::size_t sectionBytes = 0;
    // Summing stops at the first count above 32, so the request always fits in staging; the next
    // loop reports that section.
    for (std::size_t j = 0; j < sectionCount; ++j) {
        const std::size_t count = platform::GetU16(header, kSectionRecordCountAt + 2 * j);
        if (count > kSectionRecordCapacity) break;
        sectionBytes += count * kFlashRecordSize;
    }
    // Room for the largest case: 20 sections of 32 records of 36 bytes is 23040 bytes.
    std::array<std::uint8_t, kSectionCapacity * kSectionRecordCapacity * kFlashRecordSize> staging;
    const std::size_t sectionsGot = source.Read(std::span<std::uint8_t>(staging.data(), sectionBytes));
    std::size_t taken = 0;
    for (std::size_t j = 0; j < sectionCount; ++j) {
        ImageSection& section = image.sections[j];
        const std::size_t count = platform::GetU16(header, kSectionRecordCountAt + 2 * j);
        if (count > kSectionRecordCapacity) {
            log.Fatal(ReadFailure::SectionRecordCapacity, Format("section %zu record count", j),
                      Format("%zu, at most %zu", count, kSectionRecordCapacity));
            return log.Finish();
        }
        std::span<std::uint8_t> bytes = section.records.Bytes(count);
        // taken never passes sectionsGot, because each step adds at most what remains. With 100
        // bytes remaining and a section of 72 bytes, got is 72 and 28 bytes are left for the next
        // section.
        const std::size_t got = std::min(bytes.size(), sectionsGot - taken);
        std::copy_n(staging.begin() + static_cast<std::ptrdiff_t>(taken), got, bytes.begin());
        taken += got;
        // Sections before the short one stay loaded and are counted in sectionsRead.
        if (got != bytes.size()) {
            log.Fatal(ReadFailure::SectionRecordsShort, Format("section %zu records", j),
                      Format("%zu read of %zu", got / kFlashRecordSize, count));
            return log.Finish();
        }
        section.sum = SectionSum(bytes);
        // The stored sum of section j is the word at 122 + 2j.
        const std::uint16_t stored = platform::GetU16(header, kSectionSumAt + 2 * j);
        section.valid = section.sum == stored;
        ++result.sectionsRead;
        // Not a read failure: the section stays loaded and is skipped when
        // programming. Recorded as passed so that it never fails the read.
        result.checks.push_back({Format("section %zu sum", j), true,
                                 Format("stored 0x%04X, computed 0x%04X: %s", stored, section.sum,
                                        section.valid ? "valid" : "not valid, will be skipped")});
    }

    const std::uint16_t stored = platform::GetU16(header, kContainerCheckWordAt);
    // Covers the code records just read and all 30 descriptor bytes, descriptor 3 included.
    const std::uint16_t computed = ContainerCheckWord(codeBytes, image.descriptors);
    log.Check(stored == computed, ReadFailure::ContainerCheckWord, "container check word",
              Format("stored 0x%04X, computed 0x%04X", stored, computed));
    return log.Finish();
}

ImageReadResult ReadContainerImageFile(const std::string& path, FirmwareImage& image, ReadMode mode) {
    FileSource source(path);
    if (!source.IsOpen()) {
        ClearContainer(image);  // the clearing comes before the open
        // With no source to read, a result is built here so that the open failure is reported like
        // any other fatal check.
        ImageReadResult result;
        CheckLog log(result, mode);
        log.Fatal(ReadFailure::CannotOpen, "file", "cannot be opened for reading");
        return log.Finish();
    }
    // The FileSource closes its descriptor when this returns, whatever the outcome of the read.
    return ReadContainerImage(source, image, mode);
}

}  // namespace overta::image
