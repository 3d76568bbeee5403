// CallTraceBridge: a device library in front of another one that keeps the
// trace of every call (operation name, in call order) and, when asked, makes
// one chosen call fail or runs something just before it. The fault and
// unplug matrices use it: record the calls of a passing run, then run again
// with each call of that trace failing once, failing from then on, or with
// the controller leaving the bus just before it.
//
// A call is named by its operation and its occurrence (1 for the first call of
// that operation). A failing call returns the library's failure value (0, a
// null handle, no registration) without reaching the device, and leaves its
// output buffers untouched. Two calls are the exception: CloseHIDDevice and
// UnregisterReportHandler still release what they name before they report
// the failure, because a caller may free the handler's context or forget the
// handle right afterwards whatever the result says.
#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <set>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "device/HidBridge.h"

namespace overta::testing {

class CallTraceBridge final : public device::HidBridge {
public:
    struct Call {
        std::string operation;
        std::size_t occurrence = 0;  // 1 = the first call of the operation
    };

    explicit CallTraceBridge(device::HidBridge& inner) : inner_(inner) {}

    // Every call so far, in order.
    const std::vector<std::string>& Trace() const { return trace_; }

    // The call fails; with `fromThenOn` every later call of the same
    // operation fails as well.
    void FailAt(Call call, bool fromThenOn) {
        failAt_ = std::move(call);
        failFromThenOn_ = fromThenOn;
    }
    // `action` runs once, just before the call reaches the device.
    void BeforeCall(Call call, std::function<void()> action) {
        beforeAt_ = std::move(call);
        before_ = std::move(action);
    }
    // The chosen call was reached (a fault or action that never came into
    // play tests nothing).
    bool Reached() const { return reached_; }
    // From now on every call reaches the device.
    void Clear() {
        failAt_.reset();
        beforeAt_.reset();
        before_ = nullptr;
    }

    int EnumerateHidDevices(std::uint16_t vendorId, std::uint16_t productId, void* context,
                            device::EnumerateCallback callback) override {
        return Admit("EnumerateHidDevices") ? inner_.EnumerateHidDevices(vendorId, productId, context, callback) : 0;
    }
    int EnumerateKnownHidDevicesEx(void* context, device::EnumerateKnownCallback callback) override {
        return Admit("EnumerateKnownHidDevicesEx") ? inner_.EnumerateKnownHidDevicesEx(context, callback) : 0;
    }
    int EnumerateKnownHidDevices(void* context, device::EnumerateCallback callback) override {
        return Admit("EnumerateKnownHidDevices") ? inner_.EnumerateKnownHidDevices(context, callback) : 0;
    }
    device::HidHandle OpenHIDDevice(device::HidDeviceRecord record) override {
        return Admit("OpenHIDDevice") ? inner_.OpenHIDDevice(record) : nullptr;
    }
    int CloseHIDDevice(device::HidHandle handle) override {
        const bool admitted = Admit("CloseHIDDevice");
        const int result = inner_.CloseHIDDevice(handle);
        return admitted ? result : 0;
    }
    int GetDevType(device::HidHandle handle, device::HidDeviceRecord record) override {
        return Admit("GetDevType") ? inner_.GetDevType(handle, record) : 0;
    }
    device::ReportRegistration RegisterReportHandler(device::HidHandle handle, std::uint8_t code1, std::uint8_t code2,
                                                     void* context, device::ReportHandler handler) override {
        return Admit("RegisterReportHandler") ? inner_.RegisterReportHandler(handle, code1, code2, context, handler)
                                              : 0;
    }
    int UnregisterReportHandler(device::HidHandle handle, device::ReportRegistration registration) override {
        const bool admitted = Admit("UnregisterReportHandler");
        const int result = inner_.UnregisterReportHandler(handle, registration);
        return admitted ? result : 0;
    }

    int GetDevModelName(device::HidHandle h, char* buffer) override {
        return Admit("GetDevModelName") ? inner_.GetDevModelName(h, buffer) : 0;
    }
    int GetDevTypeName(device::HidHandle h, char* buffer) override {
        return Admit("GetDevTypeName") ? inner_.GetDevTypeName(h, buffer) : 0;
    }
    int GetDevVersionName(device::HidHandle h, char* buffer) override {
        return Admit("GetDevVersionName") ? inner_.GetDevVersionName(h, buffer) : 0;
    }
    int GetDevModelNameEx(device::HidHandle h, char* buffer, int selector) override {
        return Admit("GetDevModelNameEx") ? inner_.GetDevModelNameEx(h, buffer, selector) : 0;
    }
    int GetDevString(device::HidHandle h, int index, char* buffer) override {
        return Admit("GetDevString") ? inner_.GetDevString(h, index, buffer) : 0;
    }
    int GetDevInterfaceInfo(device::HidHandle h, std::uint8_t* record) override {
        return Admit("GetDevInterfaceInfo") ? inner_.GetDevInterfaceInfo(h, record) : 0;
    }
    int GetDevFirmwareInfo(device::HidHandle h, std::uint8_t* b1, std::uint8_t* b2, std::uint8_t* b3, std::uint8_t* b4,
                           std::uint8_t* b5, std::uint8_t* b6, std::uint8_t* b7) override {
        return Admit("GetDevFirmwareInfo") ? inner_.GetDevFirmwareInfo(h, b1, b2, b3, b4, b5, b6, b7) : 0;
    }
    int DevVerifyFirmware(device::HidHandle h, std::uint8_t* buffer, int length) override {
        return Admit("DevVerifyFirmware") ? inner_.DevVerifyFirmware(h, buffer, length) : 0;
    }
    int SetDevModeFlag(device::HidHandle h, std::uint8_t* flag) override {
        return Admit("SetDevModeFlag") ? inner_.SetDevModeFlag(h, flag) : 0;
    }
    int DevIAPQuerySupport(device::HidHandle h) override {
        return Admit("DevIAPQuerySupport") ? inner_.DevIAPQuerySupport(h) : 0;
    }
    int DevIAPQueryVersion(device::HidHandle h, std::uint8_t* major, std::uint8_t* minor) override {
        return Admit("DevIAPQueryVersion") ? inner_.DevIAPQueryVersion(h, major, minor) : 0;
    }

    int DevIAPQueryLoaderReady(device::HidHandle h) override {
        return Admit("DevIAPQueryLoaderReady") ? inner_.DevIAPQueryLoaderReady(h) : 0;
    }
    int DevIAPEraseFlash(device::HidHandle h) override {
        return Admit("DevIAPEraseFlash") ? inner_.DevIAPEraseFlash(h) : 0;
    }
    int DevIAPInvalidAppInfo(device::HidHandle h) override {
        return Admit("DevIAPInvalidAppInfo") ? inner_.DevIAPInvalidAppInfo(h) : 0;
    }
    int DevIAPSetLockKey(device::HidHandle h, const char* key, int length) override {
        return Admit("DevIAPSetLockKey") ? inner_.DevIAPSetLockKey(h, key, length) : 0;
    }
    int DevIAPWriteBlock(device::HidHandle h, std::uint8_t page, std::uint8_t block, std::uint8_t length,
                         std::uint8_t checksum, const std::uint8_t* data) override {
        return Admit("DevIAPWriteBlock") ? inner_.DevIAPWriteBlock(h, page, block, length, checksum, data) : 0;
    }
    int DevIAPCheckBinaryCRC(device::HidHandle h, std::uint16_t codeLength, std::uint16_t crc) override {
        return Admit("DevIAPCheckBinaryCRC") ? inner_.DevIAPCheckBinaryCRC(h, codeLength, crc) : 0;
    }
    int DevIAPCheckBinaryCRCEx(device::HidHandle h, std::uint32_t value, std::uint16_t crc) override {
        return Admit("DevIAPCheckBinaryCRCEx") ? inner_.DevIAPCheckBinaryCRCEx(h, value, crc) : 0;
    }
    int DevMCUReset(device::HidHandle h) override { return Admit("DevMCUReset") ? inner_.DevMCUReset(h) : 0; }

    int SetDevReportMode(device::HidHandle h, std::uint8_t mode) override {
        return Admit("SetDevReportMode") ? inner_.SetDevReportMode(h, mode) : 0;
    }
    int ResetDevFirmware(device::HidHandle h) override {
        return Admit("ResetDevFirmware") ? inner_.ResetDevFirmware(h) : 0;
    }
    int DevResetAutoCalibration(device::HidHandle h) override {
        return Admit("DevResetAutoCalibration") ? inner_.DevResetAutoCalibration(h) : 0;
    }
    int DevResetDAC(device::HidHandle h) override { return Admit("DevResetDAC") ? inner_.DevResetDAC(h) : 0; }
    int DevWriteUpdateRecord(device::HidHandle h, const std::uint8_t* record) override {
        return Admit("DevWriteUpdateRecord") ? inner_.DevWriteUpdateRecord(h, record) : 0;
    }
    int DevGetBarcodeInfo(device::HidHandle h, std::uint8_t* buffer, int length) override {
        return Admit("DevGetBarcodeInfo") ? inner_.DevGetBarcodeInfo(h, buffer, length) : 0;
    }
    int DevSaveBarcodeInfo(device::HidHandle h, const std::uint8_t* buffer, int length) override {
        return Admit("DevSaveBarcodeInfo") ? inner_.DevSaveBarcodeInfo(h, buffer, length) : 0;
    }
    int DevReadParameter(device::HidHandle h, int index, std::uint16_t* word) override {
        return Admit("DevReadParameter") ? inner_.DevReadParameter(h, index, word) : 0;
    }
    int DevWriteParameter(device::HidHandle h, int index, std::uint16_t word) override {
        return Admit("DevWriteParameter") ? inner_.DevWriteParameter(h, index, word) : 0;
    }
    int DevReadTableWord(device::HidHandle h, int table, int index, std::uint16_t* word) override {
        return Admit("DevReadTableWord") ? inner_.DevReadTableWord(h, table, index, word) : 0;
    }
    int DevWriteTableWord(device::HidHandle h, int table, int index, std::uint16_t word) override {
        return Admit("DevWriteTableWord") ? inner_.DevWriteTableWord(h, table, index, word) : 0;
    }

    int KV8350SetWorkingMode(device::HidHandle h, std::uint16_t mode) override {
        return Admit("KV8350SetWorkingMode") ? inner_.KV8350SetWorkingMode(h, mode) : 0;
    }
    int KV8350ReadRegister(device::HidHandle h, std::uint8_t chip, std::uint16_t address, std::uint16_t length,
                           std::uint8_t* buffer) override {
        return Admit("KV8350ReadRegister") ? inner_.KV8350ReadRegister(h, chip, address, length, buffer) : 0;
    }
    int KV8350WriteRegister(device::HidHandle h, std::uint8_t chip, std::uint16_t address, std::uint16_t length,
                            const std::uint8_t* data) override {
        return Admit("KV8350WriteRegister") ? inner_.KV8350WriteRegister(h, chip, address, length, data) : 0;
    }
    int KV8350ReadSection(device::HidHandle h, std::uint8_t section, std::uint16_t offset, std::uint16_t length,
                          std::uint8_t* buffer) override {
        return Admit("KV8350ReadSection") ? inner_.KV8350ReadSection(h, section, offset, length, buffer) : 0;
    }
    int KV8350WriteSection(device::HidHandle h, std::uint8_t section, std::uint16_t offset, std::uint16_t length,
                           const std::uint8_t* data, int flag) override {
        return Admit("KV8350WriteSection") ? inner_.KV8350WriteSection(h, section, offset, length, data, flag) : 0;
    }
    int KV8350TriggerScan(device::HidHandle h, std::uint8_t selector1, std::uint8_t selector2) override {
        return Admit("KV8350TriggerScan") ? inner_.KV8350TriggerScan(h, selector1, selector2) : 0;
    }
    int KV8350SetFrequency(device::HidHandle h, std::uint8_t code, std::uint8_t* status) override {
        return Admit("KV8350SetFrequency") ? inner_.KV8350SetFrequency(h, code, status) : 0;
    }
    int KV8350SoftRestart(device::HidHandle h, std::uint16_t mode) override {
        return Admit("KV8350SoftRestart") ? inner_.KV8350SoftRestart(h, mode) : 0;
    }
    int KV8350RunCalibration4(device::HidHandle h, int mode) override {
        return Admit("KV8350RunCalibration4") ? inner_.KV8350RunCalibration4(h, mode) : 0;
    }
    int KV8350SelectFreqIndex(device::HidHandle h, std::uint8_t* reply, int index) override {
        return Admit("KV8350SelectFreqIndex") ? inner_.KV8350SelectFreqIndex(h, reply, index) : 0;
    }
    int KV8350RequestRawData(device::HidHandle h, int kind) override {
        return Admit("KV8350RequestRawData") ? inner_.KV8350RequestRawData(h, kind) : 0;
    }
    int KV8350SetAutoFrequency(device::HidHandle h, int on) override {
        return Admit("KV8350SetAutoFrequency") ? inner_.KV8350SetAutoFrequency(h, on) : 0;
    }

    void SetRemovalListener(device::RemovalListener listener) override {
        inner_.SetRemovalListener(std::move(listener));
    }

private:
    static bool Names(const std::optional<Call>& call, const std::string& operation, std::size_t occurrence) {
        return call && call->operation == operation && call->occurrence == occurrence;
    }

    // Records the call; false when it is to fail.
    bool Admit(const char* operation) {
        trace_.emplace_back(operation);
        const std::size_t occurrence = ++occurrences_[trace_.back()];
        if (Names(beforeAt_, trace_.back(), occurrence)) {
            reached_ = true;
            auto action = std::move(before_);
            before_ = nullptr;
            if (action) action();
        }
        if (!failAt_ || failAt_->operation != trace_.back()) return true;
        if (occurrence == failAt_->occurrence) reached_ = true;
        return !(occurrence == failAt_->occurrence || (failFromThenOn_ && occurrence > failAt_->occurrence));
    }

    device::HidBridge& inner_;
    std::vector<std::string> trace_;
    std::map<std::string, std::size_t> occurrences_;
    std::optional<Call> failAt_;
    bool failFromThenOn_ = false;
    std::optional<Call> beforeAt_;
    std::function<void()> before_;
    bool reached_ = false;
};

// The calls of a trace that a matrix disturbs: every occurrence of each
// operation, in the order of first use, except that an operation called more
// than three times (the record writes, the front end's register traffic) is
// disturbed at its first, middle and last call.
inline std::vector<CallTraceBridge::Call> ChosenCalls(const std::vector<std::string>& trace) {
    std::map<std::string, std::size_t> counts;
    std::vector<std::string> order;
    for (const auto& operation : trace)
        if (counts[operation]++ == 0) order.push_back(operation);
    std::vector<CallTraceBridge::Call> calls;
    for (const auto& operation : order) {
        const std::size_t n = counts[operation];
        std::set<std::size_t> chosen{1, (n + 1) / 2, n};
        if (n <= 3)
            for (std::size_t i = 1; i <= n; ++i) chosen.insert(i);
        for (std::size_t i : chosen) calls.push_back({operation, i});
    }
    return calls;
}

}  // namespace overta::testing
