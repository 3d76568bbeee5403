/*
 * Runs a hidden message-only window that receives Windows device-change broadcasts and turns the
 * removal of a watched HID handle into one call of onRemoved_. The constructor registers the
 * window class, creates the window, stores this in its user data so Procedure can reach the
 * object, and subscribes to HID interface notices. Watch adds a notification for one handle,
 * Unwatch drops it, and OnDeviceChange forwards only removal-complete notices for handles still
 * watched.
 */
#include "device/win32/DeviceChangeWindow.h"

#include <windows.h>

#include <dbt.h>

namespace overta::device {

namespace {

// The HID device interface class, {4D1E55B2-F16F-11CF-88CB-001111000030}.
constexpr GUID kHidInterfaceClass = {0x4D1E55B2, 0xF16F, 0x11CF, {0x88, 0xCB, 0x00, 0x11, 0x11, 0x00, 0x00, 0x30}};

LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_DEVICECHANGE) {
        // A WM_DEVICECHANGE arriving before the constructor stores this in GWLP_USERDATA finds
        // null and is answered TRUE without being forwarded.
        if (auto* self = reinterpret_cast<DeviceChangeWindow*>(::GetWindowLongPtrW(window, GWLP_USERDATA)))
            self->OnDeviceChange(static_cast<unsigned>(wParam), reinterpret_cast<const void*>(lParam));
        return TRUE;
    }
    return ::DefWindowProcW(window, message, wParam, lParam);
}

// Finds the module that holds Procedure, so the class is registered against the module containing
// this code; UNCHANGED_REFCOUNT takes no reference that would later need freeing.
HINSTANCE ThisModule() {
    HMODULE module = nullptr;
    ::GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                         reinterpret_cast<LPCWSTR>(&Procedure), &module);
    return module;
}

}  // namespace

DeviceChangeWindow::DeviceChangeWindow(std::function<void(void* handle)> onRemoved)
    : onRemoved_(std::move(onRemoved)) {
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = Procedure;
    windowClass.hInstance = ThisModule();
    windowClass.lpszClassName = kDeviceChangeWindowClass;
    ::RegisterClassW(&windowClass);  // fails harmlessly when registered already
    const HWND window = ::CreateWindowExW(0, kDeviceChangeWindowClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                          windowClass.hInstance, nullptr);
    // On failure window_ stays null, so Watch refuses every handle and the destructor skips
    // DestroyWindow.
    if (window == nullptr) return;
    ::SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    window_ = window;

    DEV_BROADCAST_DEVICEINTERFACE_W filter{};
    filter.dbcc_size = sizeof filter;
    filter.dbcc_devicetype = DBT_DEVTYP_DEVICEINTERFACE;
    filter.dbcc_classguid = kHidInterfaceClass;
    interfaceNotification_ = ::RegisterDeviceNotificationW(window, &filter, DEVICE_NOTIFY_WINDOW_HANDLE);
}

DeviceChangeWindow::~DeviceChangeWindow() {
    for (const auto& [handle, registration] : handleNotifications_) ::UnregisterDeviceNotification(registration);
    if (interfaceNotification_ != nullptr) ::UnregisterDeviceNotification(interfaceNotification_);
    if (window_ != nullptr) ::DestroyWindow(static_cast<HWND>(window_));
}

bool DeviceChangeWindow::Watch(void* handle) {
    if (window_ == nullptr || handle == nullptr) return false;
    // Dropping any earlier registration first means watching a handle twice replaces its
    // notification instead of leaving the old one registered.
    Unwatch(handle);
    DEV_BROADCAST_HANDLE filter{};
    filter.dbch_size = sizeof filter;
    filter.dbch_devicetype = DBT_DEVTYP_HANDLE;
    filter.dbch_handle = static_cast<HANDLE>(handle);
    void* registration = ::RegisterDeviceNotificationW(static_cast<HWND>(window_), &filter,
                                                       DEVICE_NOTIFY_WINDOW_HANDLE);
    if (registration == nullptr) return false;
    handleNotifications_[handle] = registration;
    return true;
}

void DeviceChangeWindow::Unwatch(void* handle) {
    const auto found = handleNotifications_.find(handle);
    if (found == handleNotifications_.end()) return;
    ::UnregisterDeviceNotification(found->second);
    handleNotifications_.erase(found);
}

void DeviceChangeWindow::OnDeviceChange(unsigned event, const void* broadcast) {
    // Arrivals, queries and every other event are ignored, as is a broadcast without a payload.
    if (event != DBT_DEVICEREMOVECOMPLETE || broadcast == nullptr) return;
    const auto* header = static_cast<const DEV_BROADCAST_HDR*>(broadcast);
    // Interface-class notices for the HID class carry a different device type and stop here, so
    // only per-handle notices reach the lookup.
    if (header->dbch_devicetype != DBT_DEVTYP_HANDLE) return;
    const auto* removed = static_cast<const DEV_BROADCAST_HANDLE*>(broadcast);
    void* handle = removed->dbch_handle;
    // Only handles watched here: a notice for another program's handle is
    // not ours to pass on.
    if (handleNotifications_.count(handle) == 0) return;
    if (onRemoved_) onRemoved_(handle);
}

}  // namespace overta::device
