/*
 * Averages a round of left/right boundary readings and steps a bisection over one chip's gain
 * code. StartChipBoundary seeds the state, and JudgeChipBoundary updates that same state in place
 * each round, so one state must be carried across all rounds of a chip.
 */
#include "updater/calibration/ChipBoundarySearch.h"

#include <cstdlib>

namespace overta::calibration {

BoundaryAverages AverageBoundary(std::span<const BoundaryPair> pairs) {
    // No pairs also avoids dividing by zero. The zero averages then fall below the signal minimum,
    // and JudgeChipBoundary reports RawDataError.
    if (pairs.empty()) return {};
    std::int32_t sum1 = 0;
    std::int32_t sum2 = 0;
    std::int32_t sumDiff = 0;
    for (const BoundaryPair& pair : pairs) {
        sum1 += pair.left;
        sum2 += pair.right;
        sumDiff += std::abs(pair.left - pair.right);
    }
    const auto count = static_cast<std::int32_t>(pairs.size());
    return {sum1 / count, sum2 / count, sumDiff / count};
}

ChipBoundaryState StartChipBoundary(std::uint8_t gain) {
    ChipBoundaryState state;
    state.gain = gain;
    state.bestGain = gain;
    return state;
}

BoundaryVerdict JudgeChipBoundary(ChipBoundaryState& state, const BoundaryAverages& averages,
                                  std::int32_t tolerancePercent) {
    if (averages.avg1 < kMinBoundarySignal || averages.avg2 < kMinBoundarySignal) return BoundaryVerdict::RawDataError;
    // The product is 64-bit so it cannot wrap: tolerance 5 with avg1 1000 gives a limit of 50, and
    // an avgDiff of 49 is then tuned.
    const std::int64_t limit = std::int64_t{tolerancePercent} * averages.avg1 / 100;
    if (averages.avgDiff < limit) return BoundaryVerdict::Tuned;
    if (averages.avgDiff < state.bestDifference) {
        state.bestDifference = averages.avgDiff;
        state.bestGain = state.gain;
        state.bestAvg1 = averages.avg1;
        state.bestAvg2 = averages.avg2;
    }
    if (state.hi <= state.lo + 1) return BoundaryVerdict::GiveUp;
    BoundaryDirection direction;
    if (averages.avg1 > averages.avg2) {
        state.hi = state.gain;
        state.gain = (state.gain + state.lo) / 2;
        direction = BoundaryDirection::Down;
    } else {
        state.lo = state.gain;
        // The +1 rounds up toward hi: lo 128 and hi 255 give 192.
        state.gain = (state.gain + state.hi + 1) / 2;
        direction = BoundaryDirection::Up;
    }
    // previous starts as Down, so a first Up round counts as a turn.
    if (direction == state.previous) {
        state.directionChanges = 0;
    } else if (++state.directionChanges > kMaxDirectionChanges) {
        state.previous = direction;
        return BoundaryVerdict::GiveUp;
    }
    state.previous = direction;
    return BoundaryVerdict::NextGain;
}

}  // namespace overta::calibration
