// Which debug output a program writes to: OVERTA_DEBUG=stderr sends the lines
// to standard error; anything else (or nothing) to the system's own place
// for them (SystemDebugOutput.h): the system log at debug level under the
// program's name, or on Windows the debugger output.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/DebugOutput.h"

namespace overta::platform {

// From an OVERTA_DEBUG value (unset: nullopt).
std::unique_ptr<DebugOutput> MakeDebugOutput(const std::optional<std::string>& setting, const std::string& programName);

// From the process's environment.
std::unique_ptr<DebugOutput> MakeDebugOutput(const std::string& programName);

}  // namespace overta::platform
