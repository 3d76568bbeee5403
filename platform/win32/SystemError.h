// The system's own text for a Windows error code (GetLastError()), in UTF-8
// and on one line, for the reasons the tools put into their messages.
#pragma once

#include <string>

namespace overta::platform {

// "The system cannot find the file specified." for 2; "error N" when the
// system has no text for the code. A text that names what it is about
// ("%1 is not a valid Win32 application.") names `subject` there; without
// one the place holder stays as the system wrote it.
std::string SystemErrorText(unsigned long code, const std::string& subject = {});

}  // namespace overta::platform
