// Little-endian 16-bit fields of the parameter records, byte by byte.
// Callers pass offsets inside their fixed-size blocks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace overta {

inline std::uint16_t GetU16(std::span<const std::uint8_t> bytes, std::size_t offset) {
    return static_cast<std::uint16_t>(bytes[offset] | (bytes[offset + 1] << 8));
}

inline std::int16_t GetS16(std::span<const std::uint8_t> bytes, std::size_t offset) {
    return static_cast<std::int16_t>(GetU16(bytes, offset));
}

inline void PutU16(std::span<std::uint8_t> bytes, std::size_t offset, std::uint16_t value) {
    bytes[offset] = static_cast<std::uint8_t>(value & 0xFF);
    bytes[offset + 1] = static_cast<std::uint8_t>(value >> 8);
}

inline void PutS16(std::span<std::uint8_t> bytes, std::size_t offset, std::int16_t value) {
    PutU16(bytes, offset, static_cast<std::uint16_t>(value));
}

}  // namespace overta
