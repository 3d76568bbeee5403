// The system's own place for debug lines, where the tools write them unless
// told otherwise (DebugOutputFactory.h): the system log on POSIX systems
// (platform/posix/SyslogDebugOutput.h), the debugger output on Windows
// (platform/win32/DebuggerDebugOutput.h).
#pragma once

#include <memory>
#include <string>

#include "platform/DebugOutput.h"

namespace overta::platform {

// programName: the name the lines are filed under where the system files
// them by program (the system log).
std::unique_ptr<DebugOutput> MakeSystemDebugOutput(const std::string& programName);

}  // namespace overta::platform
