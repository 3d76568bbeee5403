// LibraryBridge: the device library as a shared object loaded at run time,
// through the C interface of device/include/overta/hidbridge.h. This is how a
// maker's library for real controllers plugs in (OVERTA_DEVICE=lib:/path.so).
//
//   - Load opens the file with dlopen(RTLD_NOW | RTLD_LOCAL): every symbol is
//     bound before the first call, and the library's own names never mix with
//     ours or with another library's.
//   - It asks HidBridgeInterfaceVersion first and refuses any other version
//     than the one these tools are built for, then resolves every function of
//     the interface by name. A library lacking any of them is refused as a
//     whole, with one line naming every missing function: a half-working
//     library would fail somewhere in the middle of an update instead.
//   - A loaded library is never unloaded: it may run threads of its own
//     (report readers) that must not lose their code under them.
//   - Calls pass straight through; the callbacks have the same shapes on both
//     sides, so enumeration callbacks and report handlers go to the library
//     as they are and run where the library runs them.
//   - The library's removal handler is turned into this bridge's removal
//     listener, kept in a RemovalListenerSlot: once SetRemovalListener has
//     returned, the old listener is neither running on a library thread nor
//     called again. Handles still open when the bridge is destroyed are
//     closed.
#pragma once

#include <memory>
#include <mutex>
#include <set>
#include <string>

#include "device/HidBridge.h"
#include "device/RemovalListenerSlot.h"

struct OvertaHidDevice;  // the C interface's opaque handle

namespace overta::device {

class LibraryBridge final : public HidBridge {
public:
    // The library at `path`, or nullptr with `error` set to one line that
    // names the file and what is wrong with it.
    static std::unique_ptr<LibraryBridge> Load(const std::string& path, std::string* error);
    ~LibraryBridge() override;
    LibraryBridge(const LibraryBridge&) = delete;
    LibraryBridge& operator=(const LibraryBridge&) = delete;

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

private:
    struct Functions;
    explicit LibraryBridge(std::unique_ptr<const Functions> functions);
    static void OnRemoved(void* context, ::OvertaHidDevice* handle);

    const std::unique_ptr<const Functions> f_;
    RemovalListenerSlot removal_;
    std::mutex mutex_;  // open_
    std::set<HidHandle> open_;
};

}  // namespace overta::device
