// Where a tool finds its own files and where per-user settings live.
//
// The program folder holds the settings file, the firmware images, the
// result files and the helper programs the tools start. It is the folder of
// the running executable unless OVERTA_HOME names another one (for tests, and
// for installations that keep the production files apart from the binaries).
//
// Folders are returned with a trailing '/', because the tools build paths as
// "the folder followed by a file name".
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace overta::platform {

// Full path of the running executable (/proc/self/exe); empty if unreadable.
std::string ModuleFileName();

// The folder part of a path, up to and including its last '/'; empty when
// the path has no '/'.
std::string FolderOf(std::string_view path);

// The program folder from an OVERTA_HOME value (unset or empty: not given)
// and the executable's path.
std::string ProgramFolderFrom(const std::optional<std::string>& overtaHome, std::string_view moduleFileName);

// ProgramFolderFrom with the process's environment and executable.
std::string ProgramFolder();

// The per-user configuration folder from XDG_CONFIG_HOME and HOME: an
// absolute XDG_CONFIG_HOME wins (a relative one is ignored, as the XDG rules
// say), else HOME followed by ".config/". Empty when neither is usable.
std::string ConfigFolderFrom(const std::optional<std::string>& xdgConfigHome, const std::optional<std::string>& home);

// ConfigFolderFrom with the process's environment; without HOME the user's
// home folder from the password database.
std::string ConfigFolder();

}  // namespace overta::platform
