#include "device/HidDeviceRecord.h"

#include <algorithm>
#include <cstring>

namespace overta::device {

namespace {
void PutU32(HidDeviceRecordBytes& out, std::size_t at, std::uint32_t value) {
    for (std::size_t i = 0; i < 4; ++i) out[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
}
void PutU16(HidDeviceRecordBytes& out, std::size_t at, std::uint16_t value) {
    out[at] = static_cast<std::uint8_t>(value & 0xFF);
    out[at + 1] = static_cast<std::uint8_t>(value >> 8);
}
std::uint32_t GetU32(std::span<const std::uint8_t> in, std::size_t at) {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < 4; ++i) value |= std::uint32_t{in[at + i]} << (8 * i);
    return value;
}
std::uint16_t GetU16(std::span<const std::uint8_t> in, std::size_t at) {
    return static_cast<std::uint16_t>(in[at] | (in[at + 1] << 8));
}
}  // namespace

std::string HidDeviceRecord::Path() const {
    const char* end = static_cast<const char*>(std::memchr(path, '\0', kHidPathBytes));
    return std::string(path, end ? static_cast<std::size_t>(end - path) : kHidPathBytes - 1);
}

void HidDeviceRecord::SetPath(std::string_view text) {
    std::memset(path, 0, kHidPathBytes);
    const std::size_t n = std::min(text.size(), kHidPathBytes - 1);
    std::memcpy(path, text.data(), n);
}

HidDeviceRecordBytes EncodeHidDeviceRecord(const HidDeviceRecord& record) {
    HidDeviceRecordBytes out{};
    for (std::size_t i = 0; i < kHidPathBytes; ++i) out[i] = static_cast<std::uint8_t>(record.path[i]);
    PutU32(out, kHidRecordNumber1At, record.number1);
    PutU32(out, kHidRecordNumber2At, record.number2);
    PutU16(out, kHidRecordWord1At, record.word1);
    PutU16(out, kHidRecordWord2At, record.word2);
    return out;
}

std::optional<HidDeviceRecord> DecodeHidDeviceRecord(std::span<const std::uint8_t> bytes) {
    if (bytes.size() != kHidDeviceRecordBytes) return std::nullopt;
    HidDeviceRecord record;
    for (std::size_t i = 0; i < kHidPathBytes; ++i) record.path[i] = static_cast<char>(bytes[i]);
    record.path[kHidPathBytes - 1] = '\0';
    record.number1 = GetU32(bytes, kHidRecordNumber1At);
    record.number2 = GetU32(bytes, kHidRecordNumber2At);
    record.word1 = GetU16(bytes, kHidRecordWord1At);
    record.word2 = GetU16(bytes, kHidRecordWord2At);
    return record;
}

}  // namespace overta::device
