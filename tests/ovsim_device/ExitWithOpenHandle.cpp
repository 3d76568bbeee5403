// A program that ends as a tool may: with a handle of the tests'
// HidBridge.dll still open and a report handler registered on it, the
// library never closed and never unloaded. The test that runs it expects it
// to end by itself with the code it returns (the library's reader threads
// must not keep the process, or its unloading, waiting).
//
//   ovsim_exit_with_open_handle   (OVSIM_SOCKET set, from the library's folder)
// Exit codes: 0 ended with the handle open; 1 no controller was opened.
#include <string>

#include "device/DllBridge.h"

namespace {

int Take(void* context, const char* path, const char*, std::uint32_t, std::uint32_t, std::uint16_t, std::uint16_t) {
    if (std::string(path).find("&col03") == std::string::npos) return 0;
    static_cast<std::string*>(context)->assign(path);
    return 1;
}

void Ignore(void*, std::uintptr_t, const std::uint8_t*, std::size_t) {}

}  // namespace

int main() {
    using namespace overta::device;
    std::string error;
    // Released on purpose: nothing closes the handle on the way out.
    DllBridge* bridge = DllBridge::LoadBesideProgram(&error).release();
    if (bridge == nullptr) return 1;
    std::string path;
    bridge->EnumerateKnownHidDevicesEx(&path, &Take);
    HidDeviceRecord record;
    record.SetPath(path);
    HidHandle handle = bridge->OpenHIDDevice(record);
    if (handle == nullptr || bridge->RegisterReportHandler(handle, 0x3F, 0x53, nullptr, &Ignore) == 0) return 1;
    return 0;
}
