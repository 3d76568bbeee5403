// A shared library opened by its path, and the entry points in it: the one
// place that calls the system's loader. On POSIX systems dlopen(RTLD_NOW |
// RTLD_LOCAL) and dlsym; on Windows LoadLibraryExW with a full path only
// (never the search path, so a library of the same name planted elsewhere
// is never the one loaded; the libraries it needs in turn come from its own
// folder and the system folder), and GetProcAddress, by name or by ordinal
// (platform/win32/LibraryOrdinal.h). No system box is ever shown for a
// library that cannot be loaded.
#pragma once

#include <string>

namespace overta::platform {

// The opened library, or nullptr with `why` (when given) set to the
// system's reason.
void* OpenLibrary(const std::string& path, std::string* why);

// The entry point named `name`, or nullptr when the library has none.
void* LibraryEntry(void* library, const char* name);

void CloseLibrary(void* library);

}  // namespace overta::platform
