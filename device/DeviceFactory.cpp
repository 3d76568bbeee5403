#include "device/DeviceFactory.h"

#include <cstdlib>
#include <string_view>

#include "device/SimBridge.h"
#include "sim/service/SeqPacket.h"

namespace overta::device {

std::optional<std::string> SimSocketFromSetting(const char* value) {
    if (value == nullptr || value[0] == '\0') return service::DefaultSocketPath();
    std::string_view v(value);
    const std::string_view scheme(kSimScheme);
    if (v.substr(0, scheme.size()) != scheme) return std::nullopt;
    v.remove_prefix(scheme.size());
    if (v.empty()) return service::DefaultSocketPath();
    return std::string(v);
}

std::optional<std::string> SimSocketPath(std::string* error) {
    const char* value = std::getenv(kDeviceVariable);
    auto path = SimSocketFromSetting(value);
    if (!path && error != nullptr)
        *error = std::string(kDeviceVariable) + "=" + value + " names no device backend (expected sim:/path/to/socket)";
    return path;
}

std::unique_ptr<HidBridge> CreateHidBridge(std::string* error) {
    auto path = SimSocketPath(error);
    if (!path) return nullptr;
    return std::make_unique<SimBridge>(*path);
}

}  // namespace overta::device
