/*
 * Computes the four shifted edge differences of one record's raw frame and accumulates them in
 * EdgeDifferenceSums. Add is called once per record, and Averages divides the 32-bit sums by the
 * record count and saturates each result to s16.
 */
#include "updater/calibration/EdgeDifferences.h"

#include <algorithm>
#include <limits>

namespace overta::calibration {

namespace {
constexpr int kWidestShift = 31;

std::int32_t Shifted(std::int32_t difference, std::uint8_t shift) {
    // Shifting an int32 by 32 or more is undefined, so the shift is capped at 31.
    return difference >> std::min<int>(shift, kWidestShift);
}

// (a[i] − a[i−1]) − (b[i] − b[i−1]), each difference shifted first.
std::int32_t Edge(const RawRow& a, const RawRow& b, std::size_t i, std::uint8_t shift) {
    return Shifted(a[i] - a[i - 1], shift) - Shifted(b[i] - b[i - 1], shift);
}
}  // namespace

std::optional<EdgeValues> EdgeDifferences(const std::array<RawRow, kFrequencySubSteps>& frame, std::size_t channels,
                                          std::uint8_t shift) {
    // More channels than the row holds would read past it, and fewer than two leave no neighbour
    // pair.
    if (channels < kMinEdgeChannels || channels > kRawRowCapacity) return std::nullopt;
    const std::size_t last = channels - 1;
    return EdgeValues{Edge(frame[0], frame[1], 1, shift), Edge(frame[0], frame[1], last, shift),
                      Edge(frame[5], frame[6], 1, shift), Edge(frame[5], frame[6], last, shift)};
}

void EdgeDifferenceSums::Add(const EdgeValues& values) {
    for (std::size_t k = 0; k < sums_.size(); ++k) sums_[k] += values[k];
    ++records_;
}

std::optional<std::array<std::int16_t, kAfeEdgeReferenceCount>> EdgeDifferenceSums::Averages() const {
    if (records_ == 0) return std::nullopt;
    std::array<std::int16_t, kAfeEdgeReferenceCount> averages{};
    const auto count = static_cast<std::int32_t>(records_);
    for (std::size_t k = 0; k < sums_.size(); ++k) {
        // Example: a sum of 100000 over one record clamps to 32767, and −7 over two records gives
        // −3.
        averages[k] = static_cast<std::int16_t>(std::clamp<std::int32_t>(
            sums_[k] / count, std::numeric_limits<std::int16_t>::min(), std::numeric_limits<std::int16_t>::max()));
    }
    return averages;
}

}  // namespace overta::calibration
