/*
 * Turns the OVERTA_DEVICE value into a device backend: a lib: value with a path loads a library
 * bridge, other known values yield an ovsim socket path, and an unknown value is reported with the
 * accepted forms. SimSocketFromSetting decides the socket for both CreateHidBridge and
 * SimSocketPath, so the two read every value the same way.
 */
#include "device/DeviceFactory.h"

#include <cstdlib>
#include <string_view>

#include "device/LibraryBridge.h"
#include "device/NullHidBridge.h"
#include "device/SimBridge.h"
#include "sim/service/MessageChannel.h"

namespace overta::device {

namespace {

// The rest of `value` after `scheme`; nullopt when it does not start with it.
std::optional<std::string_view> AfterScheme(const char* value, std::string_view scheme) {
    if (value == nullptr) return std::nullopt;
    std::string_view v(value);
    // substr clamps to the string's length, so a value shorter than the scheme compares unequal
    // and gives nullopt instead of throwing.
    if (v.substr(0, scheme.size()) != scheme) return std::nullopt;
    return v.substr(scheme.size());
}

std::string UnknownValue(const char* value) {
    return std::string(kDeviceVariable) + "=" + value +
           " names no device backend (expected sim:/path/to/socket or lib:/path/to/library.so)";
}

}  // namespace

std::optional<std::string> SimSocketFromSetting(const char* value) {
    if (value == nullptr || value[0] == '\0') return service::DefaultSocketPath();
    // A library setting sends socket clients to OvsimSocketPath instead; "lib:" with no path fails
    // here, then fails the sim: test and is reported as unknown.
    if (LibraryFromSetting(value)) return OvsimSocketPath();
    auto socket = AfterScheme(value, kSimScheme);
    if (!socket) return std::nullopt;
    if (socket->empty()) return service::DefaultSocketPath();
    return std::string(*socket);
}

std::optional<std::string> LibraryFromSetting(const char* value) {
    auto path = AfterScheme(value, kLibraryScheme);
    if (!path || path->empty()) return std::nullopt;
    return std::string(*path);
}

std::optional<std::string> SimSocketPath(std::string* error) {
    const char* value = std::getenv(kDeviceVariable);
    auto path = SimSocketFromSetting(value);
    if (!path && error != nullptr) *error = UnknownValue(value);
    return path;
}

std::unique_ptr<HidBridge> CreateHidBridge(std::string* error) {
    const char* value = std::getenv(kDeviceVariable);
    if (auto library = LibraryFromSetting(value)) {
        std::string why;
        if (auto bridge = LibraryBridge::Load(*library, &why)) return bridge;
        if (error != nullptr) *error = why + "; no controller can be reached";
        // A library that cannot be loaded still yields a bridge, one that finds no controller,
        // with the reason in `error`; only an unknown value returns nullptr.
        return std::make_unique<NullHidBridge>();
    }
    auto path = SimSocketFromSetting(value);
    if (!path) {
        if (error != nullptr) *error = UnknownValue(value);
        return nullptr;
    }
    return std::make_unique<SimBridge>(*path);
}

}  // namespace overta::device
