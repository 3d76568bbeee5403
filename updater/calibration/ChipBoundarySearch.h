// The decision rule of boundary tuning: how a chip's gain code moves so that
// the last channel of the previous chip (left) and the first channel of this
// chip (right) read alike. Each round measures five sub-steps; the averages
// of left, right and |left − right| (integer divisions toward zero) decide:
//
//   avg1 or avg2 below 30               raw data error (the signal is too weak)
//   avgDiff < CalTolerance3 % of avg1   tuned
//   otherwise remember the best round (smallest avgDiff); give up when the
//   code range is exhausted (hi <= lo + 1); else avg1 > avg2 (this chip reads
//   low) lowers the code: hi = gain, gain = (gain + lo) / 2, and otherwise
//   lo = gain, gain = (gain + hi + 1) / 2. A turn of direction counts; more
//   than 20 turns in a row give up as well.
//
// The differences are summed in 32 bits: five differences of s16 readings
// can exceed 32767, and a wrapped (negative) sum would pass as "tuned".
#pragma once

#include <cstdint>
#include <span>

namespace overta::calibration {

inline constexpr int kMinBoundarySignal = 30;
inline constexpr int kMaxDirectionChanges = 20;
inline constexpr int kBoundaryNoDifference = 0xFFFF;

struct BoundaryPair {
    std::int16_t left = 0;
    std::int16_t right = 0;
};

struct BoundaryAverages {
    int avg1 = 0;
    int avg2 = 0;
    int avgDiff = 0;

    bool operator==(const BoundaryAverages&) const = default;
};

// The averages of the measured pairs (all zero for none).
BoundaryAverages AverageBoundary(std::span<const BoundaryPair> pairs);

enum class BoundaryDirection { Down, Up };
enum class BoundaryVerdict { NextGain, Tuned, RawDataError, GiveUp };

struct ChipBoundaryState {
    int lo = 0;
    int hi = 255;
    int gain = 0;
    int bestDifference = kBoundaryNoDifference;
    int bestGain = 0;
    int bestAvg1 = 0;
    int bestAvg2 = 0;
    BoundaryDirection previous = BoundaryDirection::Down;
    int directionChanges = 0;
};

// A search starting from the chip's current gain code.
ChipBoundaryState StartChipBoundary(std::uint8_t gain);

// Judges one round measured at state.gain; on NextGain, state.gain is the
// code to measure next. On GiveUp the best round's gain and averages are in
// the state.
BoundaryVerdict JudgeChipBoundary(ChipBoundaryState& state, const BoundaryAverages& averages,
                                  std::int32_t tolerancePercent);

}  // namespace overta::calibration
