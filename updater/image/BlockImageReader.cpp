#include "updater/image/BlockImageReader.h"

#include <algorithm>
#include <cstring>

#include "updater/image/ExtensionFill.h"
#include "updater/image/ImageSums.h"
#include "platform/LittleEndian.h"
#include "updater/image/ReadFailures.h"

namespace overta::image {

using detail::CheckLog;

namespace {

// Extension records are not bounded by any table, so they pass through a
// fixed batch of this many records, read at once.
constexpr std::size_t kExtensionReadBatch = 128;

// Reads `count` records of `recordSize` bytes into the first slots of the
// main record area with one read, then spreads them to their 36-byte slots
// when they are shorter. Returns the number of whole records read; `sum`
// receives ImageChecksum32 over them as they were in the file.
std::size_t ReadMainRecords(ByteSource& source, std::size_t count, std::size_t recordSize,
                            RecordRun<kMainRecordCapacity>& records, std::uint32_t& sum) {
    std::span<std::uint8_t> area = records.Bytes(count).first(count * recordSize);
    const std::size_t got = source.Read(area) / recordSize;
    sum = ImageChecksum32(area.first(got * recordSize));
    if (recordSize < kFlashRecordSize) {
        // Last to first: a slot never lies below the record it receives.
        for (std::size_t i = got; i-- > 0;) {
            std::span<std::uint8_t, kFlashRecordSize> slot = records[i];
            std::memmove(slot.data(), area.data() + i * recordSize, recordSize);
            std::fill(slot.begin() + static_cast<std::ptrdiff_t>(recordSize), slot.end(), 0);
        }
    }
    return got;
}

}  // namespace

ImageReadResult ReadBlockImage(ByteSource& source, const BlockReadOptions& options, FirmwareImage& image) {
    ImageReadResult result;
    result.checks.reserve(16);
    CheckLog log(result, options.mode);
    std::array<std::uint8_t, kBlockHeaderCapacity>& header = image.blockHeader;

    // Header: its length byte L, then the header is the first L bytes of the
    // file, the length byte included. The rest follows the length byte
    // directly, which is the same as going back to the start and reading L
    // bytes, without the extra seek. An empty file reads as length 0, an
    // all-zero header.
    header.fill(0);
    std::uint8_t length = 0;
    source.Read(std::span<std::uint8_t>(&length, 1));
    if (length > kBlockHeaderCapacity) {
        log.Fatal(ReadFailure::HeaderLength, "header length", Format("%u, at most %zu", length, kBlockHeaderCapacity));
        return log.Finish();
    }
    if (length > 0) {
        header[kHeaderLengthAt] = length;
        source.Read(std::span<std::uint8_t>(header.data() + 1, length - 1u));
    }

    if (IsOldLayout(header)) {
        result.layout = ImageLayout::Old;
        if (options.onLayout) options.onLayout(ImageLayout::Old);
        result.texts = OldLayoutTexts(header);
    } else {
        result.layout = ImageLayout::New;
        if (options.onLayout) options.onLayout(ImageLayout::New);
        HeaderParse parse = ParseImageHeader(header, options.customerNames);
        result.headerCheckWordFailed = !parse.checkWordOk;
        if (!log.Check(parse.checkWordOk, ReadFailure::HeaderCheckWord, "header check word",
                       Format("stored 0x%04X, computed 0x%04X", parse.storedCheckWord, parse.computedCheckWord)))
            return log.Finish();
        // A header that failed its check word still shows its texts when
        // diagnosing; the update tool never gets here with it.
        result.texts = parse.texts;
        if (parse.checkWordOk) {
            if (options.acceptHeader && !options.acceptHeader(*result.texts)) {
                log.Fatal(ReadFailure::HeaderRefused, "header", "refused by the compatibility check");
                return log.Finish();
            }
        }
    }

    if (header[kExtraRecordFlagAt] != 0 && options.familyCode == kExtraRecordFamilyCode) {
        image.extraRecord.fill(0);
        source.Read(image.extraRecord);
        const std::uint8_t count = image.extraRecord[kExtraRecordCountAt];
        if (!log.Check(count <= kExtraRecordMaxCount, ReadFailure::ExtraRecordCount, "extra record count",
                       Format("%u, at most %u", count, kExtraRecordMaxCount)))
            return log.Finish();
    }

    // Everything that decides how much is read must fit the storage before
    // a single record is read.
    const std::size_t dataSize = platform::GetU16(header, kRecordDataSizeAt);
    if (dataSize > kStandardRecordDataSize) {
        log.Fatal(ReadFailure::RecordDataSize, "record data size", Format("%zu, at most %zu", dataSize, kStandardRecordDataSize));
        return log.Finish();
    }
    const std::size_t mainCount = platform::GetU16(header, kMainRecordCountAt);
    if (mainCount > kMainRecordCapacity) {
        log.Fatal(ReadFailure::MainRecordCapacity, "main record count", Format("%zu, at most %zu", mainCount, kMainRecordCapacity));
        return log.Finish();
    }
    std::array<std::uint16_t, kExtensionTableCount> tableCounts{};
    for (std::size_t t = 0; t < kExtensionTableCount; ++t) {
        tableCounts[t] = platform::GetU16(header, kExtensionCountAt[t]);
        if (tableCounts[t] > kExtensionTableCapacity) {
            log.Fatal(ReadFailure::ExtensionTableCapacity, Format("extension table %zu count", t + 1),
                      Format("%u, at most %zu", tableCounts[t], kExtensionTableCapacity));
            return log.Finish();
        }
    }

    const std::size_t recordSize = dataSize + kRecordOverhead;
    std::uint32_t mainSum = 0;
    result.mainRecordsRead = ReadMainRecords(source, mainCount, recordSize, image.mainRecords, mainSum);

    ExtensionFill fill(tableCounts);
    const std::size_t extensionCount = platform::GetU16(header, kExtensionRecordCountAt);
    // Extension records come in batches rather than one small read each.
    std::array<std::uint8_t, kExtensionReadBatch * kFlashRecordSize> batch;
    FlashRecordBytes work{};
    for (std::size_t left = extensionCount; left > 0;) {
        const std::size_t want = std::min(left, kExtensionReadBatch) * recordSize;
        const std::size_t n = source.Read(std::span<std::uint8_t>(batch.data(), want));
        const std::size_t whole = n / recordSize;
        for (std::size_t r = 0; r < whole; ++r) {
            // A full-size record is taken where it lies; a shorter one goes
            // to the start of the work record, whose other bytes stay zero.
            std::span<const std::uint8_t, kFlashRecordSize> record = work;
            if (recordSize == kFlashRecordSize)
                record = std::span<const std::uint8_t, kFlashRecordSize>(batch.data() + r * recordSize, kFlashRecordSize);
            else
                std::memcpy(work.data(), batch.data() + r * recordSize, recordSize);
            ++result.extensionRecordsRead;
            if (!RecordChecksumMatches(record)) {
                ++result.extensionRecordsDropped;
                continue;
            }
            fill.Place([&](std::size_t table, std::size_t slot) {
                std::span<std::uint8_t, kFlashRecordSize> to = image.extensionTables[table][slot];
                std::copy(record.begin(), record.end(), to.begin());
            });
        }
        if (n < want) break;  // a short read ends the records
        left -= whole;
    }
    for (std::size_t t = 0; t < kExtensionTableCount; ++t) result.extensionTableFilled[t] = fill.Filled(t);

    for (std::size_t t = 0; t < kExtensionTableCount; ++t) {
        if (tableCounts[t] == 0) continue;
        const bool full = fill.Filled(t) >= tableCounts[t];
        if (!log.Check(full, ReadFailure::ExtensionTableShort, Format("extension table %zu records", t + 1),
                       Format("%u good of %u", fill.Filled(t), tableCounts[t])))
            return log.Finish();
        if (!full) continue;
        const std::uint16_t stored = platform::GetU16(header, kExtensionSumAt[t]);
        const std::uint16_t computed = ExtensionTableSum(image.extensionTables[t].Bytes(tableCounts[t]));
        if (!log.Check(stored == computed, ReadFailure::ExtensionTableSum, Format("extension table %zu sum", t + 1),
                       Format("stored 0x%04X, computed 0x%04X", stored, computed)))
            return log.Finish();
    }

    if (!log.Check(result.mainRecordsRead == mainCount, ReadFailure::MainRecordsShort, "main records",
                   Format("%zu read of %zu", result.mainRecordsRead, mainCount)))
        return log.Finish();

    const std::uint32_t storedSum = platform::GetU32(header, kMainRecordSumAt);
    log.Check(storedSum == mainSum, ReadFailure::ImageChecksum, "main record sum",
              Format("stored 0x%08X, computed 0x%08X", storedSum, mainSum));
    return log.Finish();
}

ImageReadResult ReadBlockImageFile(const std::string& path, const BlockReadOptions& options, FirmwareImage& image) {
    FileSource source(path);
    if (!source.IsOpen()) {
        ImageReadResult result;
        CheckLog log(result, options.mode);
        log.Fatal(ReadFailure::CannotOpen, "file", "cannot be opened for reading");
        return log.Finish();
    }
    return ReadBlockImage(source, options, image);
}

}  // namespace overta::image
