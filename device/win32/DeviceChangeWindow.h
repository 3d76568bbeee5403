// Device arrival and removal on Windows: a message-only window of the thread
// that makes it, registered with the system for the HID device interface
// class and for each open device handle. The system's WM_DEVICECHANGE
// reaches it through that thread's message queue, which the tools' loop
// dispatches while it waits (platform/RealTimeMessageLoop.h); a removal of a
// watched handle is handed to `onRemoved` on that thread.
//
// Arrivals are registered for but not acted on: a returning controller is
// found by the page's device watch, as on Linux.
//
// A handle the system cannot watch (not a kernel handle: a library may hand
// out handles of its own) is simply not watched; its calls then fail once
// the device is gone, which the page handles as well.
#pragma once

#include <functional>
#include <map>

namespace overta::device {

// The window class of every such window: what a library that stands in for
// the system's notices looks them up by.
inline constexpr wchar_t kDeviceChangeWindowClass[] = L"OvertaDeviceChange";

class DeviceChangeWindow {
public:
    explicit DeviceChangeWindow(std::function<void(void* handle)> onRemoved);
    ~DeviceChangeWindow();
    DeviceChangeWindow(const DeviceChangeWindow&) = delete;
    DeviceChangeWindow& operator=(const DeviceChangeWindow&) = delete;

    // Asks the system to tell this window when the device behind `handle`
    // goes away; false when it will not.
    bool Watch(void* handle);
    void Unwatch(void* handle);

    // The window (HWND), for tests that send it what the system would.
    void* Handle() const { return window_; }
    bool WatchesInterfaceClass() const { return interfaceNotification_ != nullptr; }

    // What the window does with one WM_DEVICECHANGE (event, the broadcast
    // header's address).
    void OnDeviceChange(unsigned event, const void* broadcast);

private:
    std::function<void(void*)> onRemoved_;
    void* window_ = nullptr;
    void* interfaceNotification_ = nullptr;
    std::map<void*, void*> handleNotifications_;  // device handle -> registration
};

}  // namespace overta::device
