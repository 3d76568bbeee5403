/*
 * Converts a HidDeviceRecord between its in-memory struct and the 524-byte little-endian form, and
 * reads or writes its path field as bounded text. Encoding copies all 512 path bytes as they are.
 * Decoding rejects any other length and forces the last path byte to NUL.
 */
#include "device/HidDeviceRecord.h"

#include <algorithm>
#include <cstring>

#include "platform/LittleEndian.h"

namespace overta::device {

std::string HidDeviceRecord::Path() const {
    // If the field holds no NUL, only the first 511 bytes are taken, so Path never reads past the
    // field.
    const char* end = static_cast<const char*>(std::memchr(path, '\0', kHidPathBytes));
    return std::string(path, end ? static_cast<std::size_t>(end - path) : kHidPathBytes - 1);
}

void HidDeviceRecord::SetPath(std::string_view text) {
    // Zeroing first keeps a shorter new path from leaving the tail of an older one.
    std::memset(path, 0, kHidPathBytes);
    const std::size_t n = std::min(text.size(), kHidPathBytes - 1);
    std::memcpy(path, text.data(), n);
}

HidDeviceRecordBytes EncodeHidDeviceRecord(const HidDeviceRecord& record) {
    HidDeviceRecordBytes out{};
    for (std::size_t i = 0; i < kHidPathBytes; ++i) out[i] = static_cast<std::uint8_t>(record.path[i]);
    platform::PutU32(out, kHidRecordNumber1At, record.number1);
    platform::PutU32(out, kHidRecordNumber2At, record.number2);
    platform::PutU16(out, kHidRecordWord1At, record.word1);
    platform::PutU16(out, kHidRecordWord2At, record.word2);
    return out;
}

std::optional<HidDeviceRecord> DecodeHidDeviceRecord(std::span<const std::uint8_t> bytes) {
    if (bytes.size() != kHidDeviceRecordBytes) return std::nullopt;
    HidDeviceRecord record;
    for (std::size_t i = 0; i < kHidPathBytes; ++i) record.path[i] = static_cast<char>(bytes[i]);
    record.path[kHidPathBytes - 1] = '\0';
    record.number1 = platform::GetU32(bytes, kHidRecordNumber1At);
    record.number2 = platform::GetU32(bytes, kHidRecordNumber2At);
    record.word1 = platform::GetU16(bytes, kHidRecordWord1At);
    record.word2 = platform::GetU16(bytes, kHidRecordWord2At);
    return record;
}

}  // namespace overta::device
