// HidBridge.dll of the tests' own: every operation of
// device/HidBridgeOrdinals.h at its ordinal, in the library's calling
// convention, on top of the ovsim client (SimBridge) over TCP, so that the
// real Windows programs update a simulated controller under Wine. Never
// shipped: a station has the maker's library.
//
// Which ovsim: OVSIM_SOCKET (tcp:127.0.0.1:PORT), read at the first call, as
// libovsim_hidbridge.so does on Linux (the same bridge, OvsimBridge.h).
// Without it nothing is reached: enumerations find no controller.
//
// The translation is thin: handles are SimBridge's own serial numbers (a
// stale handle fails instead of touching freed memory); callbacks, which
// the library calls in its own convention, reach the caller through small
// forwarders (a report handler's lives until its registration ends or its
// handle is closed, after which SimBridge calls it no more). A controller
// that ovsim resets or unplugs closes its handles' connections, so every
// later call on them fails, as on a removed USB device. The library itself
// tells nobody: on a station the system sends WM_DEVICECHANGE
// (DBT_DEVICEREMOVECOMPLETE, DBT_DEVTYP_HANDLE) to the windows registered for
// the handle. Our handles are not the system's, so this library stands in
// for it (SystemRemovalNotice below).
//
// Nothing may leave an export by exception: each runs through Guarded.
#include <windows.h>

#include <dbt.h>

#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "device/HidBridgeOrdinals.h"
#include "device/win32/DeviceChangeWindow.h"
#include "ovsim_hidbridge/Guarded.h"
#include "ovsim_hidbridge/OvsimBridge.h"

using namespace overta::device;
using overta::ovsim_hidbridge::Guarded;
using overta::ovsim_hidbridge::OvsimBridge;

namespace {

HidHandle H(dll::Handle handle) { return reinterpret_cast<HidHandle>(handle); }

struct EnumerateForward {
    dll::EnumerateCallback callback;
    void* context;
    static int Call(void* self, const char* path, const char* text, std::uint32_t v1, std::uint32_t v2) {
        auto* f = static_cast<EnumerateForward*>(self);
        return f->callback(f->context, path, text, v1, v2);
    }
};

struct EnumerateKnownForward {
    dll::EnumerateKnownCallback callback;
    void* context;
    static int Call(void* self, const char* path, const char* text, std::uint32_t v1, std::uint32_t v2,
                    std::uint16_t w1, std::uint16_t w2) {
        auto* f = static_cast<EnumerateKnownForward*>(self);
        return f->callback(f->context, path, text, v1, v2, w1, w2);
    }
};

struct ReportForward {
    dll::ReportHandler handler;
    void* context;
    HidHandle handle;
    // The library's handler takes no length: reports are always kHidReportBytes.
    static void Call(void* self, std::uintptr_t reserved, const std::uint8_t* report, std::size_t) {
        auto* f = static_cast<ReportForward*>(self);
        f->handler(f->context, reserved, report);
    }
};

// The forwarders of live report registrations.
std::mutex gReportsMutex;
std::map<ReportRegistration, std::unique_ptr<ReportForward>> gReports;

// What the system does when a device whose handle is registered for
// notification goes away: WM_DEVICECHANGE, sent (never posted: the message
// carries a pointer) to each registered window. The windows are found by
// the class the tools register (device/win32/DeviceChangeWindow.h),
// among the message-only windows of this process; each window itself
// ignores a handle it does not watch. The send happens on a thread of its
// own, so a reader thread is never held by a window's thread (which may be
// closing that very handle), and gives up after a few seconds when nobody
// answers.
void SystemRemovalNotice(HidHandle handle) {
    std::thread([handle] {
        std::vector<HWND> windows;
        for (HWND window = nullptr;
             (window = ::FindWindowExW(HWND_MESSAGE, window, overta::device::kDeviceChangeWindowClass, nullptr)) != nullptr;) {
            DWORD process = 0;
            ::GetWindowThreadProcessId(window, &process);
            if (process == ::GetCurrentProcessId()) windows.push_back(window);
        }
        DEV_BROADCAST_HANDLE broadcast{};
        broadcast.dbch_size = sizeof broadcast;
        broadcast.dbch_devicetype = DBT_DEVTYP_HANDLE;
        broadcast.dbch_handle = reinterpret_cast<HANDLE>(handle);
        for (HWND window : windows) {
            DWORD_PTR ignored = 0;
            ::SendMessageTimeoutW(window, WM_DEVICECHANGE, DBT_DEVICEREMOVECOMPLETE,
                                  reinterpret_cast<LPARAM>(&broadcast), SMTO_ABORTIFHUNG, 5000, &ignored);
        }
    }).detach();
}

// The bridge, with the system's notice as its removal listener from the
// first call that needs it (a first call that fails to make the bridge
// leaves the next one to try again).
overta::device::HidBridge& Bridge() {
    static overta::device::HidBridge& bridge = []() -> overta::device::HidBridge& {
        overta::device::HidBridge& made = OvsimBridge();
        made.SetRemovalListener(&SystemRemovalNotice);
        return made;
    }();
    return bridge;
}

}  // namespace

extern "C" {

// ---- discovery ----

std::int32_t OVERTA_DLL_CALL EnumerateHidDevices(std::uint16_t vendorId, std::uint16_t productId, void* context,
                                                 dll::EnumerateCallback callback) {
    return Guarded<std::int32_t>(0, [&] {
        if (callback == nullptr) return 0;
        EnumerateForward forward{callback, context};
        return Bridge().EnumerateHidDevices(vendorId, productId, &forward, &EnumerateForward::Call);
    });
}
std::int32_t OVERTA_DLL_CALL EnumerateKnownHidDevicesEx(void* context, dll::EnumerateKnownCallback callback) {
    return Guarded<std::int32_t>(0, [&] {
        if (callback == nullptr) return 0;
        EnumerateKnownForward forward{callback, context};
        return Bridge().EnumerateKnownHidDevicesEx(&forward, &EnumerateKnownForward::Call);
    });
}
std::int32_t OVERTA_DLL_CALL EnumerateKnownHidDevices(void* context, dll::EnumerateCallback callback) {
    return Guarded<std::int32_t>(0, [&] {
        if (callback == nullptr) return 0;
        EnumerateForward forward{callback, context};
        return Bridge().EnumerateKnownHidDevices(&forward, &EnumerateForward::Call);
    });
}
dll::Handle OVERTA_DLL_CALL OpenHIDDevice(HidDeviceRecord record) {
    return Guarded<dll::Handle>(nullptr,
                                [&] { return reinterpret_cast<dll::Handle>(Bridge().OpenHIDDevice(record)); });
}
std::int32_t OVERTA_DLL_CALL CloseHIDDevice(dll::Handle handle) {
    return Guarded<std::int32_t>(0, [&] {
        const int closed = Bridge().CloseHIDDevice(H(handle));
        // The handle's reader has ended: none of its forwarders is called again.
        std::lock_guard lock(gReportsMutex);
        std::erase_if(gReports, [&](const auto& entry) { return entry.second->handle == H(handle); });
        return closed;
    });
}
std::int32_t OVERTA_DLL_CALL GetDevType(dll::Handle handle, HidDeviceRecord record) {
    return Guarded<std::int32_t>(0, [&] { return Bridge().GetDevType(H(handle), record); });
}
dll::Registration OVERTA_DLL_CALL RegisterReportHandler(dll::Handle handle, std::uint8_t code1, std::uint8_t code2,
                                                        void* context, dll::ReportHandler handler) {
    return Guarded<dll::Registration>(0, [&]() -> dll::Registration {
        if (handler == nullptr) return 0;
        auto forward = std::make_unique<ReportForward>(ReportForward{handler, context, H(handle)});
        // A report reaches the forwarder through its own pointer, never
        // through the map, so holding the map's lock here blocks no report.
        std::lock_guard lock(gReportsMutex);
        const ReportRegistration registration =
            Bridge().RegisterReportHandler(H(handle), code1, code2, forward.get(), &ReportForward::Call);
        if (registration != 0) gReports[registration] = std::move(forward);
        return registration;
    });
}
std::int32_t OVERTA_DLL_CALL UnregisterReportHandler(dll::Handle handle, dll::Registration registration) {
    return Guarded<std::int32_t>(0, [&] {
        // Returns once a call of the handler in progress has returned, so its
        // forwarder can go now.
        const int result = Bridge().UnregisterReportHandler(H(handle), registration);
        std::lock_guard lock(gReportsMutex);
        if (result != 0) gReports.erase(registration);
        return result;
    });
}

// ---- identity ----

std::int32_t OVERTA_DLL_CALL GetDevModelName(dll::Handle handle, char* buffer) {
    return Guarded<std::int32_t>(0, [&] { return Bridge().GetDevModelName(H(handle), buffer); });
}
std::int32_t OVERTA_DLL_CALL GetDevTypeName(dll::Handle handle, char* buffer) {
    return Guarded<std::int32_t>(0, [&] { return Bridge().GetDevTypeName(H(handle), buffer); });
}
std::int32_t OVERTA_DLL_CALL GetDevVersionName(dll::Handle handle, char* buffer) {
    return Guarded<std::int32_t>(0, [&] { return Bridge().GetDevVersionName(H(handle), buffer); });
}
std::int32_t OVERTA_DLL_CALL GetDevModelNameEx(dll::Handle handle, char* buffer, std::int32_t selector) {
    return Guarded<std::int32_t>(0, [&] { return Bridge().GetDevModelNameEx(H(handle), buffer, selector); });
}
std::int32_t OVERTA_DLL_CALL GetDevString(dll::Handle handle, std::int32_t index, char* buffer) {
    return Guarded<std::int32_t>(0, [&] { return Bridge().GetDevString(H(handle), index, buffer); });
}
std::int32_t OVERTA_DLL_CALL GetDevInterfaceInfo(dll::Handle handle, std::uint8_t* record) {
    return Guarded<std::int32_t>(0, [&] { return Bridge().GetDevInterfaceInfo(H(handle), record); });
}
std::int32_t OVERTA_DLL_CALL GetDevFirmwareInfo(dll::Handle handle, std::uint8_t* b1, std::uint8_t* b2,
                                                std::uint8_t* b3, std::uint8_t* b4, std::uint8_t* b5,
                                                std::uint8_t* b6, std::uint8_t* b7) {
    return Guarded<std::int32_t>(
        0, [&] { return Bridge().GetDevFirmwareInfo(H(handle), b1, b2, b3, b4, b5, b6, b7); });
}
std::int32_t OVERTA_DLL_CALL DevVerifyFirmware(dll::Handle handle, std::uint8_t* buffer, std::int32_t length) {
    return Guarded<std::int32_t>(0, [&] { return Bridge().DevVerifyFirmware(H(handle), buffer, length); });
}
std::int32_t OVERTA_DLL_CALL SetDevModeFlag(dll::Handle handle, std::uint8_t* flag) {
    return Guarded<std::int32_t>(0, [&] { return Bridge().SetDevModeFlag(H(handle), flag); });
}
std::int32_t OVERTA_DLL_CALL DevIAPQuerySupport(dll::Handle handle) {
    return Guarded<std::int32_t>(0, [&] { return Bridge().DevIAPQuerySupport(H(handle)); });
}
std::int32_t OVERTA_DLL_CALL DevIAPQueryVersion(dll::Handle handle, std::uint8_t* major, std::uint8_t* minor) {
    return Guarded<std::int32_t>(0, [&] { return Bridge().DevIAPQueryVersion(H(handle), major, minor); });
}

// ---- loader ----

std::int32_t OVERTA_DLL_CALL DevIAPQueryLoaderReady(dll::Handle handle) {
    return Guarded<std::int32_t>(0, [&] { return Bridge().DevIAPQueryLoaderReady(H(handle)); });
}
std::int32_t OVERTA_DLL_CALL DevIAPEraseFlash(dll::Handle handle) {
    return Guarded<std::int32_t>(0, [&] { return Bridge().DevIAPEraseFlash(H(handle)); });
}
std::int32_t OVERTA_DLL_CALL DevIAPInvalidAppInfo(dll::Handle handle) {
    return Guarded<std::int32_t>(0, [&] { return Bridge().DevIAPInvalidAppInfo(H(handle)); });
}
std::int32_t OVERTA_DLL_CALL DevIAPSetLockKey(dll::Handle handle, const char* key, std::int32_t length) {
    return Guarded<std::int32_t>(0, [&] { return Bridge().DevIAPSetLockKey(H(handle), key, length); });
}
std::int32_t OVERTA_DLL_CALL DevIAPWriteBlock(dll::Handle handle, std::uint8_t page, std::uint8_t block,
                                              std::uint8_t length, std::uint8_t checksum, const std::uint8_t* data) {
    return Guarded<std::int32_t>(
        0, [&] { return Bridge().DevIAPWriteBlock(H(handle), page, block, length, checksum, data); });
}
std::int32_t OVERTA_DLL_CALL DevIAPCheckBinaryCRC(dll::Handle handle, std::uint16_t codeLength, std::uint16_t crc) {
    return Guarded<std::int32_t>(0, [&] { return Bridge().DevIAPCheckBinaryCRC(H(handle), codeLength, crc); });
}
std::int32_t OVERTA_DLL_CALL DevIAPCheckBinaryCRCEx(dll::Handle handle, std::uint32_t value, std::uint16_t crc) {
    return Guarded<std::int32_t>(0, [&] { return Bridge().DevIAPCheckBinaryCRCEx(H(handle), value, crc); });
}
std::int32_t OVERTA_DLL_CALL DevMCUReset(dll::Handle handle) {
    return Guarded<std::int32_t>(0, [&] { return Bridge().DevMCUReset(H(handle)); });
}

// ---- maintenance ----

std::int32_t OVERTA_DLL_CALL SetDevReportMode(dll::Handle handle, std::uint8_t mode) {
    return Guarded<std::int32_t>(0, [&] { return Bridge().SetDevReportMode(H(handle), mode); });
}
std::int32_t OVERTA_DLL_CALL ResetDevFirmware(dll::Handle handle) {
    return Guarded<std::int32_t>(0, [&] { return Bridge().ResetDevFirmware(H(handle)); });
}
std::int32_t OVERTA_DLL_CALL DevResetAutoCalibration(dll::Handle handle) {
    return Guarded<std::int32_t>(0, [&] { return Bridge().DevResetAutoCalibration(H(handle)); });
}
std::int32_t OVERTA_DLL_CALL DevResetDAC(dll::Handle handle) {
    return Guarded<std::int32_t>(0, [&] { return Bridge().DevResetDAC(H(handle)); });
}
std::int32_t OVERTA_DLL_CALL DevWriteUpdateRecord(dll::Handle handle, const std::uint8_t* record) {
    return Guarded<std::int32_t>(0, [&] { return Bridge().DevWriteUpdateRecord(H(handle), record); });
}
std::int32_t OVERTA_DLL_CALL DevGetBarcodeInfo(dll::Handle handle, std::uint8_t* buffer, std::int32_t length) {
    return Guarded<std::int32_t>(0, [&] { return Bridge().DevGetBarcodeInfo(H(handle), buffer, length); });
}
std::int32_t OVERTA_DLL_CALL DevSaveBarcodeInfo(dll::Handle handle, const std::uint8_t* buffer, std::int32_t length) {
    return Guarded<std::int32_t>(0, [&] { return Bridge().DevSaveBarcodeInfo(H(handle), buffer, length); });
}
std::int32_t OVERTA_DLL_CALL DevReadParameter(dll::Handle handle, std::int32_t index, std::uint16_t* word) {
    return Guarded<std::int32_t>(0, [&] { return Bridge().DevReadParameter(H(handle), index, word); });
}
std::int32_t OVERTA_DLL_CALL DevWriteParameter(dll::Handle handle, std::int32_t index, std::uint16_t word) {
    return Guarded<std::int32_t>(0, [&] { return Bridge().DevWriteParameter(H(handle), index, word); });
}
std::int32_t OVERTA_DLL_CALL DevReadTableWord(dll::Handle handle, std::int32_t table, std::int32_t index,
                                              std::uint16_t* word) {
    return Guarded<std::int32_t>(0, [&] { return Bridge().DevReadTableWord(H(handle), table, index, word); });
}
std::int32_t OVERTA_DLL_CALL DevWriteTableWord(dll::Handle handle, std::int32_t table, std::int32_t index,
                                               std::uint16_t word) {
    return Guarded<std::int32_t>(0, [&] { return Bridge().DevWriteTableWord(H(handle), table, index, word); });
}

// ---- analog front end ----

std::int32_t OVERTA_DLL_CALL KV8350SetWorkingMode(dll::Handle handle, std::uint16_t mode) {
    return Guarded<std::int32_t>(0, [&] { return Bridge().KV8350SetWorkingMode(H(handle), mode); });
}
std::int32_t OVERTA_DLL_CALL KV8350ReadRegister(dll::Handle handle, std::uint8_t chip, std::uint16_t address,
                                                std::uint16_t length, std::uint8_t* buffer) {
    return Guarded<std::int32_t>(
        0, [&] { return Bridge().KV8350ReadRegister(H(handle), chip, address, length, buffer); });
}
std::int32_t OVERTA_DLL_CALL KV8350WriteRegister(dll::Handle handle, std::uint8_t chip, std::uint16_t address,
                                                 std::uint16_t length, const std::uint8_t* data) {
    return Guarded<std::int32_t>(
        0, [&] { return Bridge().KV8350WriteRegister(H(handle), chip, address, length, data); });
}
std::int32_t OVERTA_DLL_CALL KV8350ReadSection(dll::Handle handle, std::uint8_t section, std::uint16_t offset,
                                               std::uint16_t length, std::uint8_t* buffer) {
    return Guarded<std::int32_t>(
        0, [&] { return Bridge().KV8350ReadSection(H(handle), section, offset, length, buffer); });
}
std::int32_t OVERTA_DLL_CALL KV8350WriteSection(dll::Handle handle, std::uint8_t section, std::uint16_t offset,
                                                std::uint16_t length, const std::uint8_t* data, std::int32_t flag) {
    return Guarded<std::int32_t>(
        0, [&] { return Bridge().KV8350WriteSection(H(handle), section, offset, length, data, flag); });
}
std::int32_t OVERTA_DLL_CALL KV8350TriggerScan(dll::Handle handle, std::uint8_t selector1, std::uint8_t selector2) {
    return Guarded<std::int32_t>(0, [&] { return Bridge().KV8350TriggerScan(H(handle), selector1, selector2); });
}
std::int32_t OVERTA_DLL_CALL KV8350SetFrequency(dll::Handle handle, std::uint8_t code, std::uint8_t* status) {
    return Guarded<std::int32_t>(0, [&] { return Bridge().KV8350SetFrequency(H(handle), code, status); });
}
std::int32_t OVERTA_DLL_CALL KV8350SoftRestart(dll::Handle handle, std::uint16_t mode) {
    return Guarded<std::int32_t>(0, [&] { return Bridge().KV8350SoftRestart(H(handle), mode); });
}
std::int32_t OVERTA_DLL_CALL KV8350RunCalibration4(dll::Handle handle, std::int32_t mode) {
    return Guarded<std::int32_t>(0, [&] { return Bridge().KV8350RunCalibration4(H(handle), mode); });
}
std::int32_t OVERTA_DLL_CALL KV8350SelectFreqIndex(dll::Handle handle, std::uint8_t* reply, std::int32_t index) {
    return Guarded<std::int32_t>(0, [&] { return Bridge().KV8350SelectFreqIndex(H(handle), reply, index); });
}
std::int32_t OVERTA_DLL_CALL KV8350RequestRawData(dll::Handle handle, std::int32_t kind) {
    return Guarded<std::int32_t>(0, [&] { return Bridge().KV8350RequestRawData(H(handle), kind); });
}
std::int32_t OVERTA_DLL_CALL KV8350SetAutoFrequency(dll::Handle handle, std::int32_t on) {
    return Guarded<std::int32_t>(0, [&] { return Bridge().KV8350SetAutoFrequency(H(handle), on); });
}

}  // extern "C"
