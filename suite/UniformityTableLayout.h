// The uniformity table as the controller keeps it in parameter section 2,
// in its two byte layouts, as pure code. Little-endian.
//
// Large layout (controllers that keep it so; also the form in which a table
// is built in memory). Size S: 1024 bytes on type 18, 6144 otherwise.
//   offset     width    field
//   0          u16      length L = S
//   2          u16      check word (UniformityCheckWord)
//   4          u8       uniformity threshold (low byte of the -v value)
//   5          u8       0
//   6 + 4·f    u16      point count of frequency f, f = 0..19
//   8 + 4·f    u16      index of the first point of frequency f
//   86 + 3·k   3 bytes  point k: Tx row (u8), Rx column (u8), offset (s8)
// Every other byte up to S is 0.
//
// Small layout (every other controller), 6144 bytes:
//   0          u16      length L = 6144
//   2          u16      check word
//   4          u8       uniformity threshold
//   5 + 301·f  u8       point count of frequency f (at most 100)
//   6 + 301·f + 3·k     point k of frequency f: Tx row, Rx column, offset
// Offsets 6025..6143 are 0 in a table built from scratch.
//
// Check word: 0x55 plus the bytes at offsets 4..L-1 (modulo 65536), with L
// the length at offset 0 and no range test of its own; a length beyond the
// bytes at hand is the caller's to refuse (UniformityCheckWord sums only what
// is there).
//
// A table read back from the controller is erased when its length is 0xFFFF,
// its threshold byte 0xFF or its check word 0xFFFF.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace overta::suite {

inline constexpr std::size_t kUniformityImageSize = 6144;
inline constexpr std::size_t kCompactTableSize = 1024;  // the large layout on type 18
inline constexpr std::size_t kUniformityFrequencies = 20;

inline constexpr std::size_t kTableLengthAt = 0;
inline constexpr std::size_t kTableCheckWordAt = 2;
inline constexpr std::size_t kTableThresholdAt = 4;
inline constexpr std::size_t kTableCheckedFrom = 4;
inline constexpr std::uint16_t kTableCheckSeed = 0x55;

inline constexpr std::size_t kPointSize = 3;
inline constexpr std::size_t kPointTxAt = 0;
inline constexpr std::size_t kPointRxAt = 1;
inline constexpr std::size_t kPointOffsetAt = 2;

inline constexpr std::size_t kLargeCountAt = 6;
inline constexpr std::size_t kLargeFirstIndexAt = 8;
inline constexpr std::size_t kLargeFrequencyStride = 4;
inline constexpr std::size_t kLargePointsAt = 86;

inline constexpr std::size_t kSmallRecordsAt = 5;
inline constexpr std::size_t kSmallRecordSize = 301;  // count byte and 100 points
inline constexpr std::size_t kSmallMaxPoints = 100;

inline constexpr std::uint16_t kErasedWord = 0xFFFF;
inline constexpr std::uint8_t kErasedByte = 0xFF;

// Type 10 and 11 controllers with kernel 5 or 6 keep frequencies from this
// index on when a new table is written over a stored one.
inline constexpr std::size_t kKeptFromFrequency = 3;

using UniformityImage = std::array<std::uint8_t, kUniformityImageSize>;

struct UniformityPoint {
    std::uint8_t txRow = 0;
    std::uint8_t rxColumn = 0;
    std::int8_t offset = 0;

    bool operator==(const UniformityPoint&) const = default;
};

constexpr std::size_t LargeCountOffset(std::size_t f) { return kLargeCountAt + kLargeFrequencyStride * f; }
constexpr std::size_t LargeFirstIndexOffset(std::size_t f) { return kLargeFirstIndexAt + kLargeFrequencyStride * f; }
constexpr std::size_t LargePointOffset(std::size_t k) { return kLargePointsAt + kPointSize * k; }
constexpr std::size_t SmallCountOffset(std::size_t f) { return kSmallRecordsAt + kSmallRecordSize * f; }
constexpr std::size_t SmallPointOffset(std::size_t f, std::size_t k) {
    return SmallCountOffset(f) + 1 + kPointSize * k;
}

// 0x55 plus the bytes 4..L-1 that lie inside `image`.
std::uint16_t UniformityCheckWord(std::span<const std::uint8_t> image);

bool IsErasedTable(std::span<const std::uint8_t> image);

UniformityPoint ReadPoint(std::span<const std::uint8_t> image, std::size_t offset);
void WritePoint(std::span<std::uint8_t> image, std::size_t offset, const UniformityPoint& point);

// Fills the 6144-byte small-layout `dest` from the large-layout `large`.
// keepFrom = 0: dest is rebuilt whole. keepFrom = kKeptFromFrequency: dest
// holds the controller's stored table; the records of the frequencies before
// keepFrom are cleared and rebuilt, the later ones keep what they hold.
// Length and threshold are copied; a record takes the low byte of the count
// and the points from the frequency's first index on. Points that would not
// fit a small record (above 100) or lie beyond the large image are not copied.
void ConvertToSmallLayout(std::span<const std::uint8_t, kUniformityImageSize> large,
                          std::span<std::uint8_t, kUniformityImageSize> dest, std::size_t keepFrom);

// A stored table, decoded for the dump: the threshold byte and the points
// of every frequency.
struct StoredTable {
    std::uint8_t threshold = 0;
    std::array<std::vector<UniformityPoint>, kUniformityFrequencies> points{};
};

// Decodes the `image` read back from the controller (its whole size S) in the
// large or the small layout. nullopt when it is not a valid table: its stored
// check word differs from UniformityCheckWord, its length is above S, or a
// point count or first index reaches beyond the image. Such a table is never
// read past its end.
std::optional<StoredTable> DecodeStoredTable(std::span<const std::uint8_t> image, bool largeLayout);

}  // namespace overta::suite
