/*
 * Checks the stop and pass divisors. A stop below the pass, such as (30, 100), becomes (200, 40)
 * flagged as replaced; otherwise each divisor is clamped, so (1000, 10) gives (500, 40) unflagged.
 */
#include "updater/calibration/CalibrationTolerances.h"

#include <algorithm>

namespace overta::calibration {

CalibrationTolerances CheckCalibrationTolerances(std::int32_t tolerance1, std::int32_t tolerance2) {
    CalibrationTolerances result{tolerance1, tolerance2, false};
    if (tolerance1 < tolerance2) result = {kDefaultStopDivisor, kDefaultPassDivisor, true};
    result.stopDivisor = std::clamp(result.stopDivisor, kMinToleranceDivisor, kMaxToleranceDivisor);
    result.passDivisor = std::clamp(result.passDivisor, kMinToleranceDivisor, kMaxToleranceDivisor);
    return result;
}

}  // namespace overta::calibration
