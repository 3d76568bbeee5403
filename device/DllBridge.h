// DllBridge: the maker's device library on Windows, HidBridge.dll, imported
// by ordinal (device/HidBridgeOrdinals.h).
//
//   - Load takes the library's full path only (LoadLibraryExW through
//     platform/DynamicLibrary.h; never the search path, so a library of the
//     same name planted elsewhere is not the one loaded); LoadBesideProgram
//     takes HidBridge.dll from the running program's own folder.
//   - Every operation is resolved with GetProcAddress at its ordinal. A
//     library that is missing, is no DLL, is of the other architecture or
//     lacks any ordinal is refused as a whole, with one line naming the file
//     and the system's reason or every missing ordinal: a half-working
//     library would fail somewhere in the middle of an update instead.
//   - A loaded library is never unloaded: it may run threads of its own
//     (report readers) that must not lose their code under them.
//   - Calls pass through in the library's calling convention. Enumeration
//     callbacks and report handlers reach the caller's own through small
//     forwarders (the library's callbacks are in its convention, and its
//     report handler carries no length); a report handler's forwarder lives
//     until its registration ends or its handle is closed.
//   - The library says nothing when a device goes away: the system's
//     device-change notification for each open handle does
//     (device/win32/DeviceChangeWindow.h, a window of the thread that loads
//     the library, dispatched by that thread's message loop), and this
//     bridge tells its removal listener once per open handle. Handles still
//     open when the bridge is destroyed are closed.
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>

#include "device/HidBridge.h"
#include "device/HidBridgeOrdinals.h"
#include "device/win32/DeviceChangeWindow.h"

namespace overta::device {

// The library's file name, looked for in the program's folder.
inline constexpr const char* kDeviceLibraryFileName = "HidBridge.dll";

class DllBridge final : public HidBridge {
public:
    // The library at `path` (a full path), or nullptr with `error` set to
    // one line that names the file and what is wrong with it.
    static std::unique_ptr<DllBridge> Load(const std::string& path, std::string* error);
    // HidBridge.dll from the running program's folder.
    static std::unique_ptr<DllBridge> LoadBesideProgram(std::string* error);
    ~DllBridge() override;
    DllBridge(const DllBridge&) = delete;
    DllBridge& operator=(const DllBridge&) = delete;

    int EnumerateHidDevices(std::uint16_t vendorId, std::uint16_t productId, void* context,
                            EnumerateCallback callback) override;
    int EnumerateKnownHidDevicesEx(void* context, EnumerateKnownCallback callback) override;
    int EnumerateKnownHidDevices(void* context, EnumerateCallback callback) override;
    HidHandle OpenHIDDevice(HidDeviceRecord record) override;
    int CloseHIDDevice(HidHandle handle) override;
    int GetDevType(HidHandle handle, HidDeviceRecord record) override;
    ReportRegistration RegisterReportHandler(HidHandle handle, std::uint8_t code1, std::uint8_t code2, void* context,
                                             ReportHandler handler) override;
    int UnregisterReportHandler(HidHandle handle, ReportRegistration registration) override;

    int GetDevModelName(HidHandle handle, char* buffer) override;
    int GetDevTypeName(HidHandle handle, char* buffer) override;
    int GetDevVersionName(HidHandle handle, char* buffer) override;
    int GetDevModelNameEx(HidHandle handle, char* buffer, int selector) override;
    int GetDevString(HidHandle handle, int index, char* buffer) override;
    int GetDevInterfaceInfo(HidHandle handle, std::uint8_t* record) override;
    int GetDevFirmwareInfo(HidHandle handle, std::uint8_t* b1, std::uint8_t* b2, std::uint8_t* b3, std::uint8_t* b4,
                           std::uint8_t* b5, std::uint8_t* b6, std::uint8_t* b7) override;
    int DevVerifyFirmware(HidHandle handle, std::uint8_t* buffer, int length) override;
    int SetDevModeFlag(HidHandle handle, std::uint8_t* flag) override;
    int DevIAPQuerySupport(HidHandle handle) override;
    int DevIAPQueryVersion(HidHandle handle, std::uint8_t* major, std::uint8_t* minor) override;

    int DevIAPQueryLoaderReady(HidHandle handle) override;
    int DevIAPEraseFlash(HidHandle handle) override;
    int DevIAPInvalidAppInfo(HidHandle handle) override;
    int DevIAPSetLockKey(HidHandle handle, const char* key, int length) override;
    int DevIAPWriteBlock(HidHandle handle, std::uint8_t page, std::uint8_t block, std::uint8_t length,
                         std::uint8_t checksum, const std::uint8_t* data) override;
    int DevIAPCheckBinaryCRC(HidHandle handle, std::uint16_t codeLength, std::uint16_t crc) override;
    int DevIAPCheckBinaryCRCEx(HidHandle handle, std::uint32_t value, std::uint16_t crc) override;
    int DevMCUReset(HidHandle handle) override;

    int SetDevReportMode(HidHandle handle, std::uint8_t mode) override;
    int ResetDevFirmware(HidHandle handle) override;
    int DevResetAutoCalibration(HidHandle handle) override;
    int DevResetDAC(HidHandle handle) override;
    int DevWriteUpdateRecord(HidHandle handle, const std::uint8_t* record) override;
    int DevGetBarcodeInfo(HidHandle handle, std::uint8_t* buffer, int length) override;
    int DevSaveBarcodeInfo(HidHandle handle, const std::uint8_t* buffer, int length) override;
    int DevReadParameter(HidHandle handle, int index, std::uint16_t* word) override;
    int DevWriteParameter(HidHandle handle, int index, std::uint16_t word) override;
    int DevReadTableWord(HidHandle handle, int table, int index, std::uint16_t* word) override;
    int DevWriteTableWord(HidHandle handle, int table, int index, std::uint16_t word) override;

    int KV8350SetWorkingMode(HidHandle handle, std::uint16_t mode) override;
    int KV8350ReadRegister(HidHandle handle, std::uint8_t chip, std::uint16_t address, std::uint16_t length,
                           std::uint8_t* buffer) override;
    int KV8350WriteRegister(HidHandle handle, std::uint8_t chip, std::uint16_t address, std::uint16_t length,
                            const std::uint8_t* data) override;
    int KV8350ReadSection(HidHandle handle, std::uint8_t section, std::uint16_t offset, std::uint16_t length,
                          std::uint8_t* buffer) override;
    int KV8350WriteSection(HidHandle handle, std::uint8_t section, std::uint16_t offset, std::uint16_t length,
                           const std::uint8_t* data, int flag) override;
    int KV8350TriggerScan(HidHandle handle, std::uint8_t selector1, std::uint8_t selector2) override;
    int KV8350SetFrequency(HidHandle handle, std::uint8_t code, std::uint8_t* status) override;
    int KV8350SoftRestart(HidHandle handle, std::uint16_t mode) override;
    int KV8350RunCalibration4(HidHandle handle, int mode) override;
    int KV8350SelectFreqIndex(HidHandle handle, std::uint8_t* reply, int index) override;
    int KV8350RequestRawData(HidHandle handle, int kind) override;
    int KV8350SetAutoFrequency(HidHandle handle, int on) override;

    void SetRemovalListener(RemovalListener listener) override;

    // The system reported that the device behind `handle` went away: the
    // removal listener is told, once, if the handle is open.
    void DeviceRemoved(HidHandle handle);

    // The window the system tells of removals, for tests.
    DeviceChangeWindow& DeviceChanges() { return changes_; }

private:
    struct Functions;
    struct ReportForward;
    explicit DllBridge(std::unique_ptr<const Functions> functions);
    static void OVERTA_DLL_CALL ForwardReportHandler(void* context, std::uintptr_t reserved,
                                                     const std::uint8_t* report);

    const std::unique_ptr<const Functions> f_;
    std::mutex mutex_;  // listener_, open_, told_, reports_
    RemovalListener listener_;
    std::set<HidHandle> open_;
    std::set<HidHandle> told_;  // open handles whose removal was told
    // Live report registrations and what their forwarders hold.
    std::map<ReportRegistration, std::unique_ptr<ReportForward>> reports_;
    DeviceChangeWindow changes_{[this](void* handle) { DeviceRemoved(static_cast<HidHandle>(handle)); }};
};

}  // namespace overta::device
