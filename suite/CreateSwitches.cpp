#include "suite/CreateSwitches.h"

#include <algorithm>
#include <climits>
#include <cstdlib>

namespace overta::suite {
namespace {

constexpr std::string_view kThresholdSwitch = "-v";
constexpr std::string_view kDisableWarningSwitch = "-disableWarning";
constexpr std::string_view kDisableLogSwitch = "-disableLog";

// A decimal number in the C library's manner: leading blanks, a sign and
// digits; anything else ends it; no digits give 0. Kept within int.
int DecimalAt(const std::string& text, std::size_t at) {
    const long value = std::strtol(text.c_str() + at, nullptr, 10);
    return static_cast<int>(std::clamp<long>(value, INT_MIN, INT_MAX));
}

}  // namespace

CreateSwitches ReadCreateSwitches(const std::string& arguments) {
    CreateSwitches switches;
    const std::size_t thresholdAt = arguments.find(kThresholdSwitch);
    if (thresholdAt != std::string::npos) switches.threshold = DecimalAt(arguments, thresholdAt + kThresholdSwitch.size());
    switches.showWarning = arguments.find(kDisableWarningSwitch) == std::string::npos;
    switches.writeLog = arguments.find(kDisableLogSwitch) == std::string::npos;
    return switches;
}

}  // namespace overta::suite
