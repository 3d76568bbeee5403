/*
 * Turns a controller's model-name and firmware-version texts into the 16-bit codes of the update
 * record. A fixed table maps type codes to model-name prefixes. ParseControllerCodes looks up the
 * prefix, drops that many characters from the name and reads the hex model number. The version
 * code is read from the version text for every type code.
 */
#include "updater/app/ControllerCodes.h"

namespace overta {

namespace {

struct ModelPrefix {
    std::int32_t typeCode;
    std::string_view prefix;
};

constexpr ModelPrefix kModelPrefixes[] = {
    {4, "PCAP"},    {5, "LYRAS"},   {6, "P6800-"},  {8, "P3400-"},  {10, "P6810-"},
    {12, "P6820-"}, {11, "P3410-"}, {13, "P3420-"}, {18, "P8620-"}, {20, "P4500-"},
};

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

bool IsLetter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

}  // namespace

std::uint16_t ParseHexDigits(std::string_view text, int count) {
    constexpr std::uint16_t kNoValue = 0xFFFF;
    if (text.empty()) {
        return kNoValue;
    }
    std::uint16_t value = 0;
    int taken = 0;
    for (char c : text) {
        // Once count digits are taken, the rest of the text is never examined.
        if (taken >= count) {
            break;
        }
        if (IsDigit(c)) {
            value = static_cast<std::uint16_t>(value * 16 + (c - '0'));
        } else if (IsLetter(c)) {
            // Example with count 4: "12.3B" reads 1 and 2, skips '.', then reads 3 and B, giving
            // 0x123B. A text whose digits are FFFF yields the same value as the no-value result.
            value = static_cast<std::uint16_t>(value * 16 + (static_cast<unsigned char>(c) - 55));
        } else {
            continue;
        }
        ++taken;
    }
    return taken >= count ? value : kNoValue;
}

std::string_view ControllerModelPrefix(std::int32_t typeCode) {
    for (const ModelPrefix& entry : kModelPrefixes) {
        if (entry.typeCode == typeCode) {
            return entry.prefix;
        }
    }
    return {};
}

void ParseControllerCodes(std::int32_t typeCode, std::string_view modelName,
                          std::string_view firmwareVersion, std::uint16_t& modelCode,
                          std::uint16_t& versionCode, std::string& versionSuffix) {
    versionSuffix.clear();
    const std::string_view prefix = ControllerModelPrefix(typeCode);
    if (!prefix.empty()) {
        if (modelName.find(prefix) != std::string_view::npos) {
            // The prefix is found anywhere but always skipped at the start;
            // a name holding it is at least as long as the prefix.
            modelCode = ParseHexDigits(modelName.substr(prefix.size()), 4);
        }
        const std::size_t dash = firmwareVersion.find('-');
        if (dash != std::string_view::npos) {
            // The suffix keeps the dash, so for "1.02-A" it is "-A". The version code below still
            // takes the A and becomes 0x102A.
            versionSuffix = std::string(firmwareVersion.substr(dash));
        }
    }
    versionCode = ParseHexDigits(firmwareVersion, 4);
}

}  // namespace overta
