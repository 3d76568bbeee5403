// A module of the tools' own (a shared object shipped beside them) loaded
// for the life of the program through DynamicLibrary.h (dlopen(RTLD_NOW |
// RTLD_LOCAL); LoadLibraryExW with the full path on Windows), the interface
// version asked first, then every entry point resolved by name. A module
// that is missing, is not a shared object, has another interface version or
// lacks an entry point is refused with one line naming the file and why. A
// loaded module is never unloaded: objects and threads of its making may
// outlive any one call.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace overta::platform {

// Loads `path` and resolves `names` into `entries` (same length). The first
// name is the module's version entry, a function `std::uint32_t()` whose
// answer must be `version`. False with `error` set to "<what> <path>: <why>"
// when the module is refused; a version refused is said as "..., <needs> version N".
bool LoadModule(const std::string& path, const std::string& what, std::uint32_t version,
                std::span<const char* const> names, std::span<void*> entries, std::string* error,
                const std::string& needs = "this program needs");

// Where a module of the tools lies: beside the running executable (the
// program folder of OVERTA_HOME holds settings and images, not the tools'
// own code).
std::string ModuleBesideProgram(const std::string& fileName);

}  // namespace overta::platform
