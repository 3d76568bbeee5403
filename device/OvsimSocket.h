// Where a device library built on ovsim finds it (libovsim_hidbridge.so on
// Linux, the tests' own HidBridge.dll on Windows): OVSIM_SOCKET, an ovsim
// address (a socket path, or tcp:127.0.0.1:PORT; see
// sim/service/MessageChannel.h). A library has no command line, and the
// program that loads it knows nothing of ovsim.
#pragma once

#include <string>

namespace overta::device {

constexpr const char* kOvsimSocketVariable = "OVSIM_SOCKET";

// OVSIM_SOCKET when set and not empty, else the default socket (on Windows
// none: nothing is reached).
std::string OvsimSocketPath();

}  // namespace overta::device
