/*
 * Reads update switches out of one flat argument string into UpdateSettings. After finds the first
 * occurrence of a switch name and returns everything after it. TextValue or NumberValue then turns
 * that tail into the field's value. Switches are tried in a fixed order, each on its own, and a
 * switch that is absent leaves its field unchanged.
 */
#include "updater/page/UpdateSwitches.h"

#include <climits>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string_view>

namespace overta {

namespace {

// The rest of the argument string after the first occurrence of `name`.
std::optional<std::string_view> After(std::string_view arguments, std::string_view name) {
    const std::size_t at = arguments.find(name);
    if (at == std::string_view::npos) return std::nullopt;
    return arguments.substr(at + name.size());
}

std::string TextValue(std::string_view rest) {
    const std::size_t blank = rest.find(' ');
    // For "-tv13 -fu1", the rest is "13 -fu1", the first blank is at 3, and the value is "13"; a
    // rest of " 13" has its blank at 0 and is returned whole.
    if (blank == std::string_view::npos || blank == 0) return std::string(rest);
    return std::string(rest.substr(0, blank));
}

std::int32_t NumberValue(std::string_view rest) {
    // Leading blanks are skipped here, unlike TextValue, so "-cm 5" and "-cm5" both give 5.
    const std::size_t start = rest.find_first_not_of(' ');
    if (start == std::string_view::npos) return 0;
    const std::size_t end = rest.find(' ', start);
    // When no blank follows, npos is passed as the length, which takes the rest. For "  42 -x",
    // start is 2, end is 4 and the word is "42".
    const std::string word(rest.substr(start, end == std::string_view::npos ? end : end - start));
    const long value = std::strtol(word.c_str(), nullptr, 10);
    // Where long is wider than 32 bits, strtol can return values outside int32, so they are
    // clamped before the cast.
    if (value > INT32_MAX) return INT32_MAX;
    if (value < INT32_MIN) return INT32_MIN;
    return static_cast<std::int32_t>(value);
}

}  // namespace

bool ApplyUpdateSwitches(const std::string& arguments, UpdateSettings& settings) {
    bool forceOrNoWait = false;
    // Both lambdas capture the argument string and search it from its start, so switch order in
    // the string does not matter.
    const auto number = [&](std::string_view name, std::int32_t& field) {
        if (auto rest = After(arguments, name)) field = NumberValue(*rest);
    };
    const auto text = [&](std::string_view name, std::string& field) {
        if (auto rest = After(arguments, name)) field = TextValue(*rest);
    };
    number("-cm", settings.CheckModel);
    text("-cum", settings.Model1);
    text("-tm", settings.TargetModel1);
    text("-tv", settings.TargetVersion1);
    text("-tc", settings.TargetCRC1);
    text("-in", settings.TargetFirmware1);
    text("-tpc", settings.TargetParameterCRC1);
    text("-tpv", settings.TargetParameterVersion1);
    // The flag is set whenever the switch is present, even when its value parses to 0.
    if (auto rest = After(arguments, "-fu")) {
        settings.ForceUpdate = NumberValue(*rest);
        forceOrNoWait = true;
    }
    if (auto rest = After(arguments, "-dwp")) {
        settings.DisableWaitPnP = NumberValue(*rest);
        forceOrNoWait = true;
    }
    return forceOrNoWait;
}

}  // namespace overta
