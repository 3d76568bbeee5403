// The numeric model and version codes that the update record carries,
// derived from the controller's model name and firmware version texts.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace overta {

// Reads `count` hexadecimal-looking characters of `text` into a 16-bit value.
// Characters that are neither decimal digits nor ASCII letters are skipped;
// for each digit or letter the value is shifted by one hex place (modulo
// 65536) and the digit's value added, or for a letter its character code
// minus 55 ('A'..'F' are 10..15; lower-case and later letters add larger
// amounts, as the record has always been encoded). 0xFFFF when the text is
// empty or ends before `count` characters were taken.
std::uint16_t ParseHexDigits(std::string_view text, int count);

// The application type codes whose model names carry a prefix before the
// hex model number, with that prefix ("PCAP", "LYRAS", "P6800-", ...).
// Empty for every other type code.
std::string_view ControllerModelPrefix(std::int32_t typeCode);

// For a type code with a model prefix that `modelName` contains: modelCode is
// ParseHexDigits of `modelName` without its first prefix-length characters,
// 4 characters; otherwise modelCode keeps the caller's value. versionSuffix
// is `firmwareVersion` from its first '-' on, for those type codes only, and
// empty otherwise. versionCode is always ParseHexDigits(firmwareVersion, 4).
void ParseControllerCodes(std::int32_t typeCode, std::string_view modelName,
                          std::string_view firmwareVersion, std::uint16_t& modelCode,
                          std::uint16_t& versionCode, std::string& versionSuffix);

}  // namespace overta
