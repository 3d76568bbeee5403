// Debug lines to the debugger output (OutputDebugStringA), where a service
// technician reads them with a debugger or a debug-output viewer: one call
// per line, each exactly as the tool wrote it, line ending included (the
// viewers show the text as given).
#pragma once

#include "platform/DebugOutput.h"

namespace overta::platform {

class DebuggerDebugOutput final : public DebugOutput {
public:
    void Write(std::string_view line) override;
};

}  // namespace overta::platform
