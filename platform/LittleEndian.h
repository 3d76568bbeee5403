// Little-endian fields read and written byte by byte: every multi-byte number
// in an image file, a parameter record, a device record or a report is
// little-endian, and this keeps the code independent of the host's byte order
// and alignment. Callers pass offsets inside their fixed-size blocks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace overta::platform {

inline std::uint16_t GetU16(std::span<const std::uint8_t> bytes, std::size_t at) {
    return static_cast<std::uint16_t>(bytes[at] | (bytes[at + 1] << 8));
}

inline std::int16_t GetS16(std::span<const std::uint8_t> bytes, std::size_t at) {
    return static_cast<std::int16_t>(GetU16(bytes, at));
}

inline std::uint32_t GetU32(std::span<const std::uint8_t> bytes, std::size_t at) {
    return static_cast<std::uint32_t>(bytes[at]) | (static_cast<std::uint32_t>(bytes[at + 1]) << 8) |
           (static_cast<std::uint32_t>(bytes[at + 2]) << 16) | (static_cast<std::uint32_t>(bytes[at + 3]) << 24);
}

inline void PutU16(std::span<std::uint8_t> bytes, std::size_t at, std::uint16_t value) {
    bytes[at] = static_cast<std::uint8_t>(value & 0xFF);
    bytes[at + 1] = static_cast<std::uint8_t>(value >> 8);
}

inline void PutS16(std::span<std::uint8_t> bytes, std::size_t at, std::int16_t value) {
    PutU16(bytes, at, static_cast<std::uint16_t>(value));
}

inline void PutU32(std::span<std::uint8_t> bytes, std::size_t at, std::uint32_t value) {
    for (std::size_t i = 0; i < 4; ++i) bytes[at + i] = static_cast<std::uint8_t>((value >> (8 * i)) & 0xFF);
}

}  // namespace overta::platform
