// Entry points of a Windows library by ordinal, for a library that exports
// its operations by number only (a device library's ".def" with NONAME).
// The library is one of DynamicLibrary.h's.
#pragma once

namespace overta::platform {

// The entry point exported under `ordinal`, or nullptr when there is none.
void* LibraryEntryByOrdinal(void* library, unsigned ordinal);

}  // namespace overta::platform
