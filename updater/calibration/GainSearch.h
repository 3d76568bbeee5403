// The gain search of calibration 1: a bisection over the gain codes 0..255 of
// one chip for the code whose reading comes closest to a target. A higher
// code lowers the reading, so the search raises the code while the reading
// is above the target.
//
//   lo = 0, hi = 256, gain = 128; smallest difference 9999
//   repeat: r = reading at gain; d = |r − t|; keep the smallest d with its
//           gain and reading; stop once the smallest d <= t / stopDivisor;
//           r > t: lo = gain, gain = (gain + hi) / 2
//           r < t: hi = gain, gain = (gain + lo) / 2
//   while hi > lo + 1
//   passed: smallest d < t / passDivisor   (integer divisions)
//
// A reading equal to the target also stops the search: nothing can come
// closer, and with a negative target (which never meets the stop rule) the
// bisection would otherwise stand still on that code for ever.
#pragma once

#include <cstdint>
#include <functional>

namespace overta::calibration {

inline constexpr int kGainSearchNoDifference = 9999;

struct GainSearchResult {
    std::uint8_t bestGain = 0;
    std::int16_t bestReading = 0;
    int smallestDifference = kGainSearchNoDifference;
    bool passed = false;
    int readings = 0;  // how many codes were tried

    bool operator==(const GainSearchResult&) const = default;
};

// The chip's reading with this gain code.
using GainReading = std::function<std::int16_t(std::uint8_t gain)>;

// Divisors below 1 count as 1 (the caller clamps them to 40..500).
GainSearchResult RunGainSearch(std::int16_t target, std::int32_t stopDivisor, std::int32_t passDivisor,
                               const GainReading& reading);

}  // namespace overta::calibration
