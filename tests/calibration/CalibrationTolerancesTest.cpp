#include "updater/calibration/CalibrationTolerances.h"

#include <gtest/gtest.h>

namespace overta::calibration {
namespace {

TEST(CalibrationTolerancesTest, WrongPairsAreReplacedThenBothAreClamped) {
    struct Case {
        std::int32_t tolerance1, tolerance2;
        CalibrationTolerances expected;
    };
    const Case cases[] = {
        {200, 40, {200, 40, false}},     // the defaults
        {30, 600, {200, 40, true}},      // stop below pass: warned, the defaults
        {1000, 10, {500, 40, false}},    // a right pair out of range: clamped only
        {10, 20, {200, 40, true}},
        {100, 100, {100, 100, false}},   // equal is not wrong
        {0, 0, {40, 40, false}},         // never a zero divisor
        {-5, -9, {40, 40, false}},
        {45, 41, {45, 41, false}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CheckCalibrationTolerances(c.tolerance1, c.tolerance2), c.expected)
            << c.tolerance1 << "/" << c.tolerance2;
}

}  // namespace
}  // namespace overta::calibration
