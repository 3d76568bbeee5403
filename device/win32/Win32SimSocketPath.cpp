#include "device/DeviceFactory.h"

namespace overta::device {

// On Windows the tools reach their controller through HidBridge.dll; the
// programs that talk to ovsim itself (devcon in the tests) go where the
// tests' own HidBridge.dll goes.
std::optional<std::string> SimSocketPath(std::string* error) {
    std::string address = OvsimSocketPath();
    if (address.empty()) {
        if (error != nullptr)
            *error = std::string(kOvsimSocketVariable) + " names no ovsim (expected tcp:127.0.0.1:PORT)";
        return std::nullopt;
    }
    return address;
}

}  // namespace overta::device
