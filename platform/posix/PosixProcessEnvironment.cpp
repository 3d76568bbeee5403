/*
 * Reads, sets and removes environment variables and gives the process id, all through the C
 * library's own calls.
 */
#include "platform/ProcessEnvironment.h"

#include <unistd.h>

#include <cstdlib>

namespace overta::platform {

std::optional<std::string> EnvironmentValue(const char* name) {
    if (const char* value = std::getenv(name)) return std::string(value);
    return std::nullopt;
}

bool SetEnvironmentValue(const char* name, const std::string& value) {
    // The final 1 overwrites an existing value.
    return ::setenv(name, value.c_str(), 1) == 0;
}

bool UnsetEnvironmentValue(const char* name) { return ::unsetenv(name) == 0; }

std::uint32_t CurrentProcessId() { return static_cast<std::uint32_t>(::getpid()); }

}  // namespace overta::platform
