// The operating system version the tools ask for after an update, to choose
// the controller's report mode.
//
// Linux drives multi-touch digitizers natively, so the version reported is
// 6.1, the first version the update workflow treats as touch-capable, unless
// OVERTA_SYSTEM_VERSION=major.minor says otherwise (to exercise the older
// path). A value that is not two decimal numbers joined by a dot is ignored.
#pragma once

#include <optional>
#include <string_view>

namespace overta::platform {

struct SystemVersion {
    unsigned major = 6;
    unsigned minor = 1;

    friend bool operator==(const SystemVersion&, const SystemVersion&) = default;
};

// "major.minor" with decimal digits only; nullopt for anything else.
std::optional<SystemVersion> ParseSystemVersion(std::string_view text);

// 6.1, or the parsed OVERTA_SYSTEM_VERSION.
SystemVersion QuerySystemVersion();

}  // namespace overta::platform
