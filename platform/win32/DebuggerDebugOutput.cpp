#include "platform/win32/DebuggerDebugOutput.h"

#include <windows.h>

#include <string>

#include "platform/SystemDebugOutput.h"

namespace overta::platform {

void DebuggerDebugOutput::Write(std::string_view line) {
    // The call takes a NUL-terminated text, so the line is copied; it is
    // safe from any thread.
    ::OutputDebugStringA(std::string(line).c_str());
}

// The debugger output files nothing by program name: a viewer shows each
// line with the id of the process that wrote it.
std::unique_ptr<DebugOutput> MakeSystemDebugOutput(const std::string&) {
    return std::make_unique<DebuggerDebugOutput>();
}

}  // namespace overta::platform
