// The record of one enumerated HID device, as the enumeration callbacks fill
// it and as OpenHIDDevice and GetDevType take it (by value).
//
// Layout (524 bytes, little-endian, no padding):
//   [0..511]   device path, NUL-terminated text
//   [512..515] number1 (32-bit)
//   [516..519] number2 (32-bit)
//   [520..521] word1 (16-bit)
//   [522..523] word2 (16-bit; the update record carries it)
// The meaning of the two numbers and two words belongs to the device library:
// the simulated backends fill them from the controller's profile.
//
// In memory the record is a plain struct of fixed-width members whose size is
// asserted; whenever it crosses a process boundary it goes through
// EncodeHidDeviceRecord / DecodeHidDeviceRecord, byte by byte. Decoding always
// leaves the path NUL-terminated, so a record from outside can never make a
// reader run past the path field.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace overta::device {

constexpr std::size_t kHidPathBytes = 512;
constexpr std::size_t kHidRecordNumber1At = 512;
constexpr std::size_t kHidRecordNumber2At = 516;
constexpr std::size_t kHidRecordWord1At = 520;
constexpr std::size_t kHidRecordWord2At = 522;
constexpr std::size_t kHidDeviceRecordBytes = 524;

struct HidDeviceRecord {
    char path[kHidPathBytes] = {};
    std::uint32_t number1 = 0;
    std::uint32_t number2 = 0;
    std::uint16_t word1 = 0;
    std::uint16_t word2 = 0;

    // The path up to its first NUL (at most 511 characters).
    std::string Path() const;
    // Copies at most 511 characters and always terminates the field.
    void SetPath(std::string_view text);
    bool HasPath() const { return path[0] != '\0'; }
};

static_assert(sizeof(HidDeviceRecord) == kHidDeviceRecordBytes, "HidDeviceRecord must stay 524 bytes");

using HidDeviceRecordBytes = std::array<std::uint8_t, kHidDeviceRecordBytes>;

HidDeviceRecordBytes EncodeHidDeviceRecord(const HidDeviceRecord& record);
// nullopt unless exactly 524 bytes are given. The last path byte is forced to
// NUL whatever the input held.
std::optional<HidDeviceRecord> DecodeHidDeviceRecord(std::span<const std::uint8_t> bytes);

}  // namespace overta::device
