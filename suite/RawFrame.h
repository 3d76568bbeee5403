// One frame of raw data: the frequency it was taken at and T x R signed
// 16-bit values, row-major by Tx row (value (t, r) at t*R + r). Frames are
// built by the report handlers and turned into neighbour differences here.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace overta::suite {

struct RawFrame {
    RawFrame(int frequency, int txTotal, int rxTotal)
        : frequencyIndex(static_cast<std::int16_t>(frequency)), tx(txTotal), rx(rxTotal),
          values(static_cast<std::size_t>(txTotal) * static_cast<std::size_t>(rxTotal), 0) {}

    std::int16_t& At(int t, int r) { return values[static_cast<std::size_t>(t) * rx + static_cast<std::size_t>(r)]; }
    std::int16_t At(int t, int r) const {
        return values[static_cast<std::size_t>(t) * rx + static_cast<std::size_t>(r)];
    }

    std::int16_t frequencyIndex = 0;
    int tx = 0;
    int rx = 0;
    std::vector<std::int16_t> values;
};

// Header rows of the row-report buffer that precede the Tx rows.
inline constexpr int kRowBufferHeaderRows = 2;

// Column differences of a row-report buffer ((T + 2) x R values, the first
// two rows being header rows that are not used): value (t, c) =
// (row t+2 column c - row t+2 column c+1) >> 3, arithmetic, for c < R-1.
// Column R-1 of the frame stays 0.
void DifferenceColumns(std::span<const std::int16_t> rowBuffer, RawFrame& frame);

// Row differences in place, rows in increasing order: value (t, c) =
// value (t+1, c) - value (t, c) in 16-bit arithmetic for t < T-1; row T-1
// keeps its raw values.
void DifferenceRows(RawFrame& frame);

}  // namespace overta::suite
