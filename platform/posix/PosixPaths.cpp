/*
 * POSIX path rules: '/' is the only separator, a program's file name is used as given, and mkdtemp
 * makes fresh private folders.
 */
#include "platform/Paths.h"

#include <stdlib.h>

namespace overta::platform {

char PathSeparator() { return '/'; }

std::string ProgramFileName(std::string_view name) { return std::string(name); }

bool IsPathSeparator(char c) { return c == '/'; }

std::string MakeUniqueFolder(const std::string& prefix) {
    std::string pattern = prefix + "XXXXXX";
    // mkdtemp fills in the six X's in place; failure gives an empty path.
    if (::mkdtemp(pattern.data()) == nullptr) return {};
    return pattern;
}

}  // namespace overta::platform
