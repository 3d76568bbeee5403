/*
 * Tests the per-chip boundary search. AverageBoundary averages left and right readings and their
 * absolute differences, dividing toward zero. JudgeChipBoundary takes one round of averages,
 * returns a verdict and moves the gain code by bisection within lo..hi, remembering the best
 * round. A round is Tuned when the difference is below tolerance percent of avg1, and RawDataError
 * when a side averages too low (29 fails). The search gives up when the codes run out or after
 * more than twenty direction turns.
 */
#include "updater/calibration/ChipBoundarySearch.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

namespace overta::calibration {
namespace {

TEST(ChipBoundarySearchTest, AveragesDivideTowardZeroWithoutWrapping) {
    const std::vector<BoundaryPair> pairs{{100, 90}, {101, 95}, {99, 97}, {-7, 0}, {104, 96}};
    // sums 397, 378, 10 + 6 + 2 + 7 + 8 = 33
    EXPECT_EQ(AverageBoundary(pairs), (BoundaryAverages{79, 75, 6}));
    // Two lefts of -3 average to -3, and the difference is |-3 - 0| = 3 each time.
    const std::vector<BoundaryPair> negative{{-3, 0}, {-3, 0}};
    EXPECT_EQ(AverageBoundary(negative), (BoundaryAverages{-3, 0, 3}));
    // With no pairs the averages are all zero, with no division by zero.
    EXPECT_EQ(AverageBoundary({}), (BoundaryAverages{}));

    // Five differences of 65535: far beyond 16 bits, and still a difference.
    const std::vector<BoundaryPair> extreme(5, BoundaryPair{32767, -32768});
    // Each difference is 32767 - (-32768) = 65535; the five sum to 327675 and average back to
    // 65535.
    EXPECT_EQ(AverageBoundary(extreme).avgDiff, 65535);
}

TEST(ChipBoundarySearchTest, OneRoundAtATime) {
    struct Case {
        const char* what;
        ChipBoundaryState before;
        BoundaryAverages averages;
        std::int32_t tolerance;
        BoundaryVerdict verdict;
        int gain, lo, hi;   // after the round
        int bestGain, bestDifference;
    };
    // StartChipBoundary(100) gives gain 100, range 0..255, best gain 100 and best difference
    // 0xFFFF, as the unchanged cases show.
    const ChipBoundaryState start = StartChipBoundary(100);
    // Worked example: 3 % of 1000 is 30, so a difference of 29 passes and 30 does not. The code
    // then rises to (100 + 255 + 1) / 2 = 178 with lo 100, or falls to (0 + 100) / 2 = 50 with hi
    // 100, and that round's difference becomes the best.
    const Case cases[] = {
        {"left too weak", start, {29, 1000, 0}, 3, BoundaryVerdict::RawDataError, 100, 0, 255, 100, 0xFFFF},
        {"right too weak", start, {1000, 29, 0}, 3, BoundaryVerdict::RawDataError, 100, 0, 255, 100, 0xFFFF},
        {"within 3 % of avg1", start, {1000, 1029, 29}, 3, BoundaryVerdict::Tuned, 100, 0, 255, 100, 0xFFFF},
        {"exactly 3 % is not within", start, {1000, 1030, 30}, 3, BoundaryVerdict::NextGain, 178, 100, 255, 100, 30},
        {"this chip reads low: lower its code", start, {1000, 900, 100}, 3, BoundaryVerdict::NextGain, 50, 0, 100,
         100, 100},
        {"this chip reads high: raise its code", start, {900, 1000, 100}, 3, BoundaryVerdict::NextGain, 178, 100,
         255, 100, 100},
        {"a larger tolerance passes it", start, {900, 1000, 100}, 12, BoundaryVerdict::Tuned, 100, 0, 255, 100,
         0xFFFF},
        {"a huge tolerance does not overflow", start, {30000, 30100, 100}, 2000000000, BoundaryVerdict::Tuned, 100,
         0, 255, 100, 0xFFFF},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ChipBoundaryState state = c.before;
        EXPECT_EQ(JudgeChipBoundary(state, c.averages, c.tolerance), c.verdict);
        EXPECT_EQ(state.gain, c.gain);
        EXPECT_EQ(state.lo, c.lo);
        EXPECT_EQ(state.hi, c.hi);
        EXPECT_EQ(state.bestGain, c.bestGain);
        EXPECT_EQ(state.bestDifference, c.bestDifference);
    }
}

TEST(ChipBoundarySearchTest, GivesUpWhenTheCodesAreExhaustedAndKeepsTheBestRound) {
    // A chip far more sensitive than its neighbour: the code climbs to the top.
    ChipBoundaryState state = StartChipBoundary(128);
    // Worked example: at code 128 the right side reads 3000000 / 256 = 11718, far above 5000. Each
    // round raises the code to the upper midpoint until 255, where nothing is left. The smallest
    // difference, 3000000 / 383 - 5000 = 2832, is the one kept.
    std::vector<int> codes;
    BoundaryVerdict verdict = BoundaryVerdict::NextGain;
    while (verdict == BoundaryVerdict::NextGain) {
        codes.push_back(state.gain);
        const int right = 3000000 / (state.gain + 128);
        verdict = JudgeChipBoundary(state, {5000, right, right - 5000}, 3);
    }
    EXPECT_EQ(verdict, BoundaryVerdict::GiveUp);
    EXPECT_EQ(codes, (std::vector<int>{128, 192, 224, 240, 248, 252, 254, 255}));
    EXPECT_EQ(state.bestGain, 255);
    EXPECT_EQ(state.bestDifference, 3000000 / 383 - 5000);
    EXPECT_EQ(state.bestAvg1, 5000);
    EXPECT_EQ(state.bestAvg2, 3000000 / 383);
}

TEST(ChipBoundarySearchTest, ConvergesOnAChipThatCanMatch) {
    // Left fixed at 9000; this chip is 4 % more sensitive than nominal
    // (2400000 · 1.04 / (code + 128)).
    ChipBoundaryState state = StartChipBoundary(133);
    // At code 133 the right side reads 2496000 / 261 = 9563, 563 above 9000 and beyond 3 % of it
    // (270). Raising the code lowers the reading until the difference falls under 270.
    int rounds = 0;
    BoundaryVerdict verdict = BoundaryVerdict::NextGain;
    // The cap of 50 rounds only stops a failing search from looping forever.
    while (verdict == BoundaryVerdict::NextGain && rounds < 50) {
        ++rounds;
        const int right = 2496000 / (state.gain + 128);
        verdict = JudgeChipBoundary(state, {9000, right, std::abs(9000 - right)}, 3);
    }
    EXPECT_EQ(verdict, BoundaryVerdict::Tuned);
    const int right = 2496000 / (state.gain + 128);
    EXPECT_LT(std::abs(9000 - right), 270);
}

TEST(ChipBoundarySearchTest, MoreThanTwentyTurnsInARowGiveUp) {
    // Bisection exhausts the codes long before twenty turns; the count is the
    // second way out and must work on its own.
    ChipBoundaryState state = StartChipBoundary(100);
    // A previous Up followed by a Down round (900 below 1000) is a turn; the 21st turn gives up
    // and keeps bestGain at the current code.
    state.previous = BoundaryDirection::Up;
    state.directionChanges = 20;
    EXPECT_EQ(JudgeChipBoundary(state, {1000, 900, 100}, 3), BoundaryVerdict::GiveUp) << "turn 21";
    EXPECT_EQ(state.bestGain, 100);

    state = StartChipBoundary(100);
    state.previous = BoundaryDirection::Up;
    state.directionChanges = 19;
    // At 19 the turn raises the count to 20 and the search still continues, now recording Down.
    EXPECT_EQ(JudgeChipBoundary(state, {1000, 900, 100}, 3), BoundaryVerdict::NextGain) << "turn 20";
    EXPECT_EQ(state.directionChanges, 20);
    EXPECT_EQ(state.previous, BoundaryDirection::Down);

    // Another Down round after Down is no turn, so the count resets to 0 and the search continues.
    state.directionChanges = 20;
    EXPECT_EQ(JudgeChipBoundary(state, {1000, 900, 100}, 3), BoundaryVerdict::NextGain)
        << "the same direction again resets the count";
    EXPECT_EQ(state.directionChanges, 0);
}

}  // namespace
}  // namespace overta::calibration
