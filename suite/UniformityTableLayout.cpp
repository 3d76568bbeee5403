/*
 * Encodes and decodes the uniformity table's byte image in the two layouts the header describes:
 * the check word, the erased test, single 3-byte points, the conversion of a built large-layout
 * table into the small layout, and the bounded decode used for the dump. Every function works on
 * spans the caller owns and keeps no state between calls.
 */
#include "suite/UniformityTableLayout.h"

#include <algorithm>

#include "parameters/ByteSum16.h"
#include "platform/LittleEndian.h"

namespace overta::suite {

std::uint16_t UniformityCheckWord(std::span<const std::uint8_t> image) {
    // An image too short to reach offset 4 has nothing to sum, so the check word is the bare seed
    // 0x55.
    if (image.size() < kTableCheckedFrom) return kTableCheckSeed;
    // The length field is clamped to the image, so a stored length of 0xFFFF over a 1024-byte
    // image sums bytes 4..1023 only.
    const std::size_t length = std::min<std::size_t>(platform::GetU16(image, kTableLengthAt), image.size());
    if (length <= kTableCheckedFrom) return kTableCheckSeed;
    return ByteSum16(kTableCheckSeed, image.subspan(kTableCheckedFrom, length - kTableCheckedFrom));
}

// Any one of the three erased markers is enough, so a table counts as present only when all three
// fields hold written values.
bool IsErasedTable(std::span<const std::uint8_t> image) {
    return platform::GetU16(image, kTableLengthAt) == kErasedWord || image[kTableThresholdAt] == kErasedByte ||
           platform::GetU16(image, kTableCheckWordAt) == kErasedWord;
}

UniformityPoint ReadPoint(std::span<const std::uint8_t> image, std::size_t offset) {
    // The third byte is reinterpreted as signed, so 0xFE reads back as an offset of -2.
    return {image[offset + kPointTxAt], image[offset + kPointRxAt],
            static_cast<std::int8_t>(image[offset + kPointOffsetAt])};
}

void WritePoint(std::span<std::uint8_t> image, std::size_t offset, const UniformityPoint& point) {
    image[offset + kPointTxAt] = point.txRow;
    image[offset + kPointRxAt] = point.rxColumn;
    image[offset + kPointOffsetAt] = static_cast<std::uint8_t>(point.offset);
}

void ConvertToSmallLayout(std::span<const std::uint8_t, kUniformityImageSize> large,
                          std::span<std::uint8_t, kUniformityImageSize> dest, std::size_t keepFrom) {
    // keepFrom 0 rebuilds all 20 records; keepFrom 3 rebuilds records 0..2; a keepFrom above 20 is
    // clamped to 20.
    const std::size_t rebuilt = keepFrom == 0 ? kUniformityFrequencies : std::min(keepFrom, kUniformityFrequencies);
    if (keepFrom == 0) {
        std::fill(dest.begin(), dest.end(), 0);
    } else {
        // Only the records being rebuilt are zeroed: with keepFrom 3 that is offsets 5 up to
        // SmallCountOffset(3) = 908, so records 3..19 keep the bytes dest already holds.
        std::fill(dest.begin() + static_cast<std::ptrdiff_t>(SmallCountOffset(0)),
                  dest.begin() + static_cast<std::ptrdiff_t>(SmallCountOffset(rebuilt)), 0);
    }
    // Offsets 0, 1 and 4 are copied; offsets 2 and 3, the check word, are not written by this
    // function.
    dest[kTableLengthAt] = large[kTableLengthAt];
    dest[kTableLengthAt + 1] = large[kTableLengthAt + 1];
    dest[kTableThresholdAt] = large[kTableThresholdAt];
    for (std::size_t f = 0; f < rebuilt; ++f) {
        const std::uint16_t count = platform::GetU16(large, LargeCountOffset(f));
        const std::size_t first = platform::GetU16(large, LargeFirstIndexOffset(f));
        dest[SmallCountOffset(f)] = static_cast<std::uint8_t>(count & 0xFF);
        for (std::size_t k = 0; k < count && k < kSmallMaxPoints; ++k) {
            // Points are read from the frequency's first index on: with first index 12, k = 0
            // reads large offset 86 + 3·12 = 122 and is written at small offset 6 + 301·f.
            const std::size_t from = LargePointOffset(first + k);
            if (from + kPointSize > large.size()) break;
            WritePoint(dest, SmallPointOffset(f, k), ReadPoint(large, from));
        }
    }
}

std::optional<StoredTable> DecodeStoredTable(std::span<const std::uint8_t> image, bool largeLayout) {
    const std::size_t size = image.size();
    // The small header must reach the count byte of frequency 19 at offset 5 + 301·19 = 5724, so
    // 5725 bytes; the large header must reach offset 86, where points start.
    const std::size_t headerEnd = largeLayout ? kLargePointsAt : SmallCountOffset(kUniformityFrequencies - 1) + 1;
    if (size < headerEnd) return std::nullopt;
    if (platform::GetU16(image, kTableLengthAt) > size) return std::nullopt;
    // All three header tests run before any point is read, and any one of them failing rejects the
    // whole image.
    if (platform::GetU16(image, kTableCheckWordAt) != UniformityCheckWord(image)) return std::nullopt;

    StoredTable table;
    table.threshold = image[kTableThresholdAt];
    for (std::size_t f = 0; f < kUniformityFrequencies; ++f) {
        std::size_t count = 0;
        std::size_t firstOffset = 0;
        if (largeLayout) {
            count = platform::GetU16(image, LargeCountOffset(f));
            firstOffset = LargePointOffset(platform::GetU16(image, LargeFirstIndexOffset(f)));
        } else {
            count = image[SmallCountOffset(f)];
            firstOffset = SmallPointOffset(f, 0);
        }
        // Each frequency is bounds-checked before its points are read: in the large layout, count
        // 2 at first index 10 needs 86 + 30 + 6 = 122 bytes. One frequency out of range discards
        // the whole table, including the frequencies already decoded.
        if (firstOffset + kPointSize * count > size) return std::nullopt;
        auto& points = table.points[f];
        points.reserve(count);
        for (std::size_t k = 0; k < count; ++k) points.push_back(ReadPoint(image, firstOffset + kPointSize * k));
    }
    return table;
}

}  // namespace overta::suite
