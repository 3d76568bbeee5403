// The running process's environment variables and its id.
//
// Names and values are UTF-8 on every system (on Windows they are read and
// written through the wide calls). A value set here is seen by std::getenv
// in this process and inherited by the programs it starts.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace overta::platform {

// The variable's value; nullopt when it is not set.
std::optional<std::string> EnvironmentValue(const char* name);

// Sets the variable (true on success). On Windows an empty value removes
// the variable, as the C runtime does there; the tools read an empty
// setting and a missing one alike.
bool SetEnvironmentValue(const char* name, const std::string& value);

// Removes the variable (true when it is not set afterwards).
bool UnsetEnvironmentValue(const char* name);

// The id of the running process.
std::uint32_t CurrentProcessId();

}  // namespace overta::platform
