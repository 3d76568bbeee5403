// Where a tool finds its own files and where per-user settings live.
//
// The program folder holds the settings file, the firmware images, the
// result files and the helper programs the tools start. It is the folder of
// the running executable unless OVERTA_HOME names another one (for tests, and
// for installations that keep the production files apart from the binaries).
//
// Folders are returned with a trailing separator ('/'; '\' on Windows),
// because the tools build paths as "the folder followed by a file name".
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/Paths.h"  // FolderOf

namespace overta::platform {

// Full path of the running executable (/proc/self/exe; GetModuleFileNameW
// on Windows); empty if unreadable.
std::string ModuleFileName();

// The program folder from an OVERTA_HOME value (unset or empty: not given)
// and the executable's path.
std::string ProgramFolderFrom(const std::optional<std::string>& overtaHome, std::string_view moduleFileName);

// ProgramFolderFrom with the process's environment and executable.
std::string ProgramFolder();

// The per-user configuration folder: on POSIX systems the XDG one
// (platform/posix/XdgConfigFolder.h), on Windows the user's roaming
// application data folder. Empty when there is none.
std::string ConfigFolder();

}  // namespace overta::platform
