// The debugger output: one call is one line of diagnostics.
//
// Callers pass their lines as the tools have always written them, usually
// ending in "\r\n" and sometimes with no ending at all. Backends that put the
// line into a log (syslog, standard error) remove one trailing line ending so
// that one call stays one log line; the capture used by tests keeps the text
// exactly as given.
#pragma once

#include <string_view>

namespace overta::platform {

class DebugOutput {
public:
    virtual ~DebugOutput() = default;

    // May be called from any thread.
    virtual void Write(std::string_view line) = 0;
};

// The text without one trailing "\r\n" or "\n" (only one: an empty line
// written as "\r\n\r\n" keeps its first ending).
std::string_view StripLineEnd(std::string_view line);

}  // namespace overta::platform
