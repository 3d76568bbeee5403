// The two tolerance divisors of the gain search as calibration uses them.
// CalTolerance1 (stop) must not be below CalTolerance2 (pass): the search
// would otherwise pass readings it never stops at. Such a pair is replaced by
// the defaults 200 and 40 with a warning; then each divisor is kept to
// 40..500, which also keeps both away from zero.
#pragma once

#include <cstdint>

namespace overta::calibration {

inline constexpr std::int32_t kDefaultStopDivisor = 200;
inline constexpr std::int32_t kDefaultPassDivisor = 40;
inline constexpr std::int32_t kMinToleranceDivisor = 40;
inline constexpr std::int32_t kMaxToleranceDivisor = 500;

struct CalibrationTolerances {
    std::int32_t stopDivisor = kDefaultStopDivisor;  // CalTolerance1
    std::int32_t passDivisor = kDefaultPassDivisor;  // CalTolerance2
    bool replaced = false;                           // the pair was wrong: warn

    bool operator==(const CalibrationTolerances&) const = default;
};

CalibrationTolerances CheckCalibrationTolerances(std::int32_t tolerance1, std::int32_t tolerance2);

}  // namespace overta::calibration
