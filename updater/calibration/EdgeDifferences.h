// The edge-difference measure of calibration 3. With T channels in a raw row,
// s the record's difference shift and Rj raw row j, every neighbour
// difference is shifted right (arithmetically) by s before subtracting:
//   E0 = (R0[1] − R0[0]) − (R1[1] − R1[0])
//   E1 = (R0[T−1] − R0[T−2]) − (R1[T−1] − R1[T−2])
//   E2 = (R5[1] − R5[0]) − (R6[1] − R6[0])
//   E3 = (R5[T−1] − R5[T−2]) − (R6[T−1] − R6[T−2])
// The references are the averages over the frequency records, in 32-bit sums
// divided toward zero, stored as s16 (saturated: a reference beyond the s16
// range is a measurement gone wrong, and a wrapped one would flip its sign).
//
// The measure needs two channels per row; a shift of 31 or more gives what
// an arithmetic shift that wide means (0 or −1).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "updater/afe/AfeWorkingTables.h"

namespace overta::calibration {

inline constexpr std::size_t kMinEdgeChannels = 2;
// The raw rows each record's scan measures for the edge differences.
inline constexpr std::array<std::size_t, 4> kEdgeSubSteps{0, 1, 5, 6};

using EdgeValues = std::array<std::int32_t, kAfeEdgeReferenceCount>;

// The four differences of one record's rows; nullopt for T < 2.
std::optional<EdgeValues> EdgeDifferences(const std::array<RawRow, kFrequencySubSteps>& frame, std::size_t channels,
                                          std::uint8_t shift);

// Running sums over the records and their averages.
class EdgeDifferenceSums {
public:
    void Add(const EdgeValues& values);
    std::size_t Records() const { return records_; }
    // nullopt before any record was added: there is nothing to average.
    std::optional<std::array<std::int16_t, kAfeEdgeReferenceCount>> Averages() const;

private:
    EdgeValues sums_{};
    std::size_t records_ = 0;
};

}  // namespace overta::calibration
