// ByteSum16: the seeded 16-bit byte sum that the parameter block, the
// firmware images and the flash records use as their check word.
//
// The result is the seed plus every byte of the data (taken unsigned),
// modulo 65536. Chaining works: ByteSum16(ByteSum16(s, a), b) equals the
// sum over a followed by b, which is how running sums over several ranges
// are built.
#pragma once

#include <cstdint>
#include <span>

namespace overta {

inline constexpr std::uint16_t ByteSum16(std::uint16_t seed, std::span<const std::uint8_t> data) {
    std::uint16_t sum = seed;
    for (std::uint8_t byte : data) {
        sum = static_cast<std::uint16_t>(sum + byte);
    }
    return sum;
}

}  // namespace overta
