/*
 * Reads the system version, letting OVERTA_SYSTEM_VERSION override it whenever it parses as
 * major.minor.
 */
#include "platform/SystemVersion.h"

#include <charconv>

#include "platform/ProcessEnvironment.h"

namespace overta::platform {

namespace {

std::optional<unsigned> ParseDecimal(std::string_view text) {
    if (text.empty()) {
        return std::nullopt;
    }
    unsigned value = 0;
    // from_chars into unsigned rejects signs and overflow, and the end check rejects trailing
    // text, so "6x" gives nullopt.
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

}  // namespace

std::optional<SystemVersion> ParseSystemVersion(std::string_view text) {
    // Splits at the first dot, so in "6.1.2" the minor part "1.2" fails to parse and the whole
    // text is rejected.
    const auto dot = text.find('.');
    if (dot == std::string_view::npos) {
        return std::nullopt;
    }
    const auto major = ParseDecimal(text.substr(0, dot));
    const auto minor = ParseDecimal(text.substr(dot + 1));
    if (!major || !minor) {
        return std::nullopt;
    }
    return SystemVersion{*major, *minor};
}

SystemVersion QuerySystemVersion() {
    if (const auto value = EnvironmentValue("OVERTA_SYSTEM_VERSION")) {
        if (auto parsed = ParseSystemVersion(*value)) {
            return *parsed;
        }
    }
    return OperatingSystemVersion();
}

}  // namespace overta::platform
