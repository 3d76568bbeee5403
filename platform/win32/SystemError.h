// The system's own text for a Windows error code (GetLastError()), in UTF-8
// and on one line, for the reasons the tools put into their messages.
#pragma once

#include <string>

namespace overta::platform {

// "The system cannot find the file specified." for 2; "error N" when the
// system has no text for the code.
std::string SystemErrorText(unsigned long code);

}  // namespace overta::platform
