// The device-change window: what the system sends it about a watched handle
// reaches the removal callback, on the window's thread, once the message is
// dispatched; nothing else does.
#include <gtest/gtest.h>

#include <windows.h>

#include <dbt.h>

#include <vector>

#include "device/win32/DeviceChangeWindow.h"
#include "platform/Paths.h"
#include "platform/win32/WideText.h"
#include "tests/support/TestFolder.h"

namespace overta::device {
namespace {

// A kernel handle the system can watch: an open file.
class OpenFile {
public:
    explicit OpenFile(const std::string& path)
        : handle_(::CreateFileW(platform::Widen(path).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr)) {}
    ~OpenFile() { ::CloseHandle(handle_); }
    HANDLE Get() const { return handle_; }

private:
    HANDLE handle_;
};

// Sends the window what the system sends when the device behind `handle`
// has gone (or another event).
void Notify(DeviceChangeWindow& window, UINT event, HANDLE handle, DWORD type = DBT_DEVTYP_HANDLE) {
    DEV_BROADCAST_HANDLE broadcast{};
    broadcast.dbch_size = sizeof broadcast;
    broadcast.dbch_devicetype = type;
    broadcast.dbch_handle = handle;
    ::SendMessageW(static_cast<HWND>(window.Handle()), WM_DEVICECHANGE, event,
                   reinterpret_cast<LPARAM>(&broadcast));
}

TEST(DeviceChangeWindow, ARemovedWatchedHandleIsPassedOnAndNothingElseIs) {
    const testing::ScopedTestFolder folder("devchange");
    OpenFile watched(platform::Utf8FromPath(folder.Path() / "watched"));
    OpenFile other(platform::Utf8FromPath(folder.Path() / "other"));
    std::vector<void*> removed;
    DeviceChangeWindow window([&removed](void* handle) { removed.push_back(handle); });
    ASSERT_NE(window.Handle(), nullptr);
    EXPECT_TRUE(window.WatchesInterfaceClass());
    ASSERT_TRUE(window.Watch(watched.Get()));

    Notify(window, DBT_DEVICEARRIVAL, watched.Get());
    Notify(window, DBT_DEVICEQUERYREMOVE, watched.Get());
    Notify(window, DBT_DEVICEREMOVECOMPLETE, other.Get());
    Notify(window, DBT_DEVICEREMOVECOMPLETE, watched.Get(), DBT_DEVTYP_DEVICEINTERFACE);
    EXPECT_TRUE(removed.empty());

    Notify(window, DBT_DEVICEREMOVECOMPLETE, watched.Get());
    EXPECT_EQ(removed, std::vector<void*>{watched.Get()});

    // Once unwatched (the handle closed), a late notice is not passed on.
    window.Unwatch(watched.Get());
    Notify(window, DBT_DEVICEREMOVECOMPLETE, watched.Get());
    EXPECT_EQ(removed.size(), 1u);
}

}  // namespace
}  // namespace overta::device
