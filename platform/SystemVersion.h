// The operating system version the tools ask for after an update, to choose
// the controller's report mode.
//
// Linux drives multi-touch digitizers natively, so the version reported there
// is 6.1, the first version the update workflow treats as touch-capable. On
// Windows it is the system's own version (RtlGetVersion, which tells the
// truth whatever the program's manifest says). OVERTA_SYSTEM_VERSION=
// major.minor overrides either (to exercise the other path); a value that
// is not two decimal numbers joined by a dot is ignored.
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

// The parsed OVERTA_SYSTEM_VERSION, else OperatingSystemVersion().
SystemVersion QuerySystemVersion();

// The running system's version as described above, without the override.
SystemVersion OperatingSystemVersion();

}  // namespace overta::platform
