// SimBridge: the device library over the ovsim socket (protocol in
// sim/service/Protocol.h). The address is a Unix socket path or
// tcp:127.0.0.1:PORT (sim/service/MessageChannel.h); nothing below depends on
// which.
//
//   - Enumeration opens a short-lived connection, asks for the device list
//     and offers it to the callback. No server listening means no device: the
//     enumeration finds nothing and returns 0, the ordinary "no controller
//     attached" case.
//   - OpenHIDDevice opens one connection per handle; the connection is the
//     handle. Calls on one handle are serialised (one request, one reply).
//   - Each handle has a reader thread: replies go to the waiting call, input
//     reports to the report handlers registered on that handle (filtered by
//     byte 2 and byte 3, code2 0xFF matching any byte 3), in arrival order.
//     A report that arrives before a reply is delivered before the call
//     returns. UnregisterReportHandler returns only once a call of that
//     handler in progress on the reader thread has returned (unless the
//     handler unregisters itself), so its context may be freed right after.
//   - When the server closes a handle's connection (the controller reset or
//     left the bus) the handle is dead: the waiting call and every later one
//     fail, and the removal listener is told once, on the reader thread. A
//     handle the caller closes itself is not reported. The listener lives in
//     a RemovalListenerSlot: once SetRemovalListener has returned, the old
//     one is neither running on a reader thread nor called again.
//   - A HidHandle is a serial number, never a pointer, so a stale or forged
//     handle finds nothing and fails instead of touching freed memory.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "device/HidBridge.h"
#include "device/RemovalListenerSlot.h"
#include "sim/service/Protocol.h"

namespace overta::device {

class SimBridge final : public HidBridge {
public:
    explicit SimBridge(std::string socketPath);
    ~SimBridge() override;
    SimBridge(const SimBridge&) = delete;
    SimBridge& operator=(const SimBridge&) = delete;

    const std::string& SocketPath() const { return socketPath_; }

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
    struct Connection;
    using Bytes = std::vector<std::uint8_t>;

    std::shared_ptr<Connection> Find(HidHandle handle);
    // The reply of one call when the server carried it out (status Ok).
    std::optional<service::Reply> Call(HidHandle handle, service::Op op, std::vector<std::int32_t> args,
                                       Bytes data = {});
    // One request on a fresh connection (enumeration).
    std::optional<service::Reply> CallOnce(service::Op op, std::vector<std::int32_t> args, Bytes data = {});
    int Simple(HidHandle handle, service::Op op, std::vector<std::int32_t> args = {});
    int ReadText(HidHandle handle, service::Op op, std::vector<std::int32_t> args, char* buffer);
    void ReaderLoop(std::shared_ptr<Connection> connection);

    const std::string socketPath_;
    std::mutex mutex_;  // handles_, the serial numbers
    std::map<std::uintptr_t, std::shared_ptr<Connection>> handles_;
    std::uintptr_t nextHandle_ = 1;
    std::map<ReportRegistration, std::uintptr_t> registrations_;
    ReportRegistration nextRegistration_ = 1;
    RemovalListenerSlot removal_;
};

}  // namespace overta::device
