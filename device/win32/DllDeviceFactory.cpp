// The device backend on Windows: the maker's HidBridge.dll from the
// program's own folder, and nothing else. OVERTA_DEVICE is not read there:
// a station's controllers are reached through the maker's library only.
#include "device/DeviceFactory.h"

#include "device/DllBridge.h"
#include "device/NullHidBridge.h"

namespace overta::device {

std::unique_ptr<HidBridge> CreateHidBridge(std::string* error) {
    std::string why;
    if (auto bridge = DllBridge::LoadBesideProgram(&why)) return bridge;
    if (error != nullptr) *error = why + "; no controller can be reached";
    return std::make_unique<NullHidBridge>();
}

}  // namespace overta::device
