/*
 * Bisects one chip's gain code, calling the supplied reading function once per tried code and
 * keeping the code whose reading lay closest to the target.
 */
#include "updater/calibration/GainSearch.h"

#include <algorithm>
#include <cstdlib>

namespace overta::calibration {

namespace {
constexpr int kFirstGain = 128;
constexpr int kHighBound = 256;
}  // namespace

GainSearchResult RunGainSearch(std::int16_t target, std::int32_t stopDivisor, std::int32_t passDivisor,
                               const GainReading& reading) {
    // A target of 1000 with divisors 200 and 40 stops within 5 and passes below 25.
    const int stopWithin = target / std::max(stopDivisor, std::int32_t{1});
    const int passBelow = target / std::max(passDivisor, std::int32_t{1});
    GainSearchResult result;
    int lo = 0;
    // hi starts past the last code so the bisection can reach 255: lo 254 and hi 256 give gain
    // 255.
    int hi = kHighBound;
    int gain = kFirstGain;
    do {
        const std::int16_t r = reading(static_cast<std::uint8_t>(gain));
        ++result.readings;
        const int d = std::abs(r - target);
        if (d < result.smallestDifference) {
            result.smallestDifference = d;
            result.bestGain = static_cast<std::uint8_t>(gain);
            result.bestReading = r;
        }
        // This tests the smallest difference so far, not this round's difference.
        if (result.smallestDifference <= stopWithin || r == target) break;
        if (r > target) {
            lo = gain;
            gain = (gain + hi) / 2;
        } else {
            hi = gain;
            gain = (gain + lo) / 2;
        }
    } while (hi > lo + 1);
    result.passed = result.smallestDifference < passBelow;
    return result;
}

}  // namespace overta::calibration
