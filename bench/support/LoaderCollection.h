// The simulated controller's loader collection ("&col03"), found and
// opened through any bridge: where the record-loop benchmarks write.
#pragma once

#include <string>

#include "device/HidBridge.h"
#include "device/HidDeviceRecord.h"

namespace overta::bench {

// nullptr when no loader collection is enumerated or it does not open.
inline device::HidHandle OpenLoaderCollection(device::HidBridge& bridge) {
    struct Pick {
        static int Take(void* c, const char* path, const char*, std::uint32_t, std::uint32_t, std::uint16_t,
                        std::uint16_t) {
            if (std::string(path).find("&col03") == std::string::npos) return 0;
            static_cast<std::string*>(c)->assign(path);
            return 1;
        }
    };
    std::string path;
    bridge.EnumerateKnownHidDevicesEx(&path, &Pick::Take);
    if (path.empty()) return nullptr;
    device::HidDeviceRecord record;
    record.SetPath(path);
    return bridge.OpenHIDDevice(record);
}

}  // namespace overta::bench
