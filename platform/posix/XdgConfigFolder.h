// The per-user configuration folder of the XDG rules, which ConfigFolder()
// follows on POSIX systems.
#pragma once

#include <optional>
#include <string>

namespace overta::platform {

// The per-user configuration folder from XDG_CONFIG_HOME and HOME: an
// absolute XDG_CONFIG_HOME wins (a relative one is ignored, as the XDG rules
// say), else HOME followed by ".config/". Empty when neither is usable.
// Without HOME, ConfigFolder() takes the user's home folder from the
// password database.
std::string ConfigFolderFrom(const std::optional<std::string>& xdgConfigHome, const std::optional<std::string>& home);

}  // namespace overta::platform
