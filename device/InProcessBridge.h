// InProcessBridge: the device library over simulated controllers living in
// the calling process, for tests on virtual time. Every controller runs on the
// clock the test injects, so a 1.5 s re-enumeration passes when the test moves
// its clock, not when the wall clock does.
//
// Behaviour, as a real bus would show it:
//   - Enumeration lists every present controller, one path per HID
//     collection; the known-device enumerations only those whose profile is
//     known, EnumerateHidDevices those with the given vendor and product id.
//   - OpenHIDDevice opens the present controller that has the record's path
//     (exact match); every open gives a new handle, so two handles can hold
//     one controller.
//   - When a controller leaves the bus (reset, unplug, vanish fault) every
//     handle opened on it goes dead: later calls fail, and the removal
//     listener is told once per handle, synchronously, inside the call or
//     control that made it leave. A dead handle still needs CloseHIDDevice.
//   - Reports the controller produces during a call are delivered to the
//     matching handlers of every live handle of that controller before the
//     call returns, on the calling thread.
// Not thread-safe: the test drives it from one thread.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "device/HidBridge.h"
#include "sim/SimController.h"

namespace overta::device {

class InProcessBridge final : public HidBridge {
public:
    explicit InProcessBridge(sim::MonotonicClock clock);
    ~InProcessBridge() override;

    // Adds a controller built from the profile on the bridge's clock.
    sim::SimController& AddController(sim::SimProfile profile, std::string instance = {});
    // Adds a controller the test owns as well.
    void AddController(std::shared_ptr<sim::SimController> controller);
    sim::SimController& Controller(std::size_t index) { return *controllers_.at(index).controller; }
    std::size_t OpenHandleCount() const { return handles_.size(); }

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
    struct Attached {
        std::shared_ptr<sim::SimController> controller;
        int listenerId = 0;
    };
    struct Registration {
        std::uint8_t code1 = 0;
        std::uint8_t code2 = 0;
        void* context = nullptr;
        ReportHandler handler = nullptr;
    };
    struct OpenHandle {
        sim::SimController* controller = nullptr;
        std::uint64_t session = 0;
        bool removalTold = false;
        std::map<ReportRegistration, Registration> registrations;
    };

    template <typename Operation>
    int Call(HidHandle handle, Operation&& operation);
    OpenHandle* Live(HidHandle handle);
    void OnDeparture(sim::SimController* controller);
    void Deliver(sim::SimController& controller);
    template <typename Offer>
    int Enumerate(bool knownOnly, std::uint16_t vendorId, std::uint16_t productId, bool anyId, Offer&& offer);

    sim::MonotonicClock clock_;
    std::vector<Attached> controllers_;
    std::map<std::uintptr_t, OpenHandle> handles_;
    std::uintptr_t nextHandle_ = 1;
    ReportRegistration nextRegistration_ = 1;
    RemovalListener removalListener_;
};

}  // namespace overta::device
