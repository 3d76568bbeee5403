// libovsim_hidbridge.so: the device library's C interface
// (overta/hidbridge.h) on top of the ovsim client, SimBridge. It lets the
// tools run the whole path a real station runs -- tool, loaded library,
// controller -- with ovsim as the controller, and it is the reference a
// maker's library can be held against.
//
// ovsim is found at OVSIM_SOCKET when that is set, else at the default socket
// ($XDG_RUNTIME_DIR/ovsim.sock, else /tmp/ovsim-<uid>.sock). The socket is
// chosen at the first call and kept for the life of the process.
//
// Everything here is a thin translation: the handle is SimBridge's own
// (a serial number, so a stale handle fails instead of touching freed
// memory), the device record is copied field by field, the callbacks go to
// SimBridge as they are. SimBridge gives the threading the interface asks
// for: report handlers and removals arrive on its reader threads.
#define OVERTA_HIDBRIDGE_BUILDING_LIBRARY
#include <overta/hidbridge.h>

#include <cstring>
#include <mutex>

#include "device/DeviceFactory.h"
#include "device/SimBridge.h"

namespace {

using overta::device::HidDeviceRecord;
using overta::device::HidHandle;
using overta::device::SimBridge;

// The removal handler the loading program set, called under its lock so that
// a replaced handler is never called after SetRemovalHandler has returned.
struct RemovalHandler {
    std::mutex mutex;
    void* context = nullptr;
    OvertaRemovalHandler handler = nullptr;
};

RemovalHandler& Removal() {
    static RemovalHandler removal;
    return removal;
}

SimBridge& Bridge() {
    static SimBridge bridge(overta::device::OvsimSocketPath());
    static const bool listening = [] {
        bridge.SetRemovalListener([](HidHandle handle) {
            auto& removal = Removal();
            std::lock_guard lock(removal.mutex);
            if (removal.handler != nullptr)
                removal.handler(removal.context, reinterpret_cast<OvertaHidHandle>(handle));
        });
        return true;
    }();
    (void)listening;
    return bridge;
}

HidHandle H(OvertaHidHandle handle) { return reinterpret_cast<HidHandle>(handle); }

HidDeviceRecord Record(const OvertaHidDeviceRecord& record) {
    HidDeviceRecord out;
    std::memcpy(out.path, record.path, sizeof out.path);
    out.path[sizeof out.path - 1] = '\0';
    out.number1 = record.number1;
    out.number2 = record.number2;
    out.word1 = record.word1;
    out.word2 = record.word2;
    return out;
}

}  // namespace

extern "C" {

uint32_t HidBridgeInterfaceVersion(void) { return OVERTA_HIDBRIDGE_INTERFACE_VERSION; }

int32_t SetRemovalHandler(void* context, OvertaRemovalHandler handler) {
    Bridge();  // the listener is in place before the first handle opens
    auto& removal = Removal();
    std::lock_guard lock(removal.mutex);
    removal.context = context;
    removal.handler = handler;
    return 1;
}

// ---- discovery ----

int32_t EnumerateHidDevices(uint16_t vendorId, uint16_t productId, void* context, OvertaEnumerateCallback callback) {
    return Bridge().EnumerateHidDevices(vendorId, productId, context, callback);
}
int32_t EnumerateKnownHidDevicesEx(void* context, OvertaEnumerateKnownCallback callback) {
    return Bridge().EnumerateKnownHidDevicesEx(context, callback);
}
int32_t EnumerateKnownHidDevices(void* context, OvertaEnumerateCallback callback) {
    return Bridge().EnumerateKnownHidDevices(context, callback);
}
OvertaHidHandle OpenHIDDevice(OvertaHidDeviceRecord record) {
    return reinterpret_cast<OvertaHidHandle>(Bridge().OpenHIDDevice(Record(record)));
}
int32_t CloseHIDDevice(OvertaHidHandle handle) { return Bridge().CloseHIDDevice(H(handle)); }
int32_t GetDevType(OvertaHidHandle handle, OvertaHidDeviceRecord record) {
    return Bridge().GetDevType(H(handle), Record(record));
}
OvertaReportRegistration RegisterReportHandler(OvertaHidHandle handle, uint8_t code1, uint8_t code2, void* context,
                                               OvertaReportHandler handler) {
    return Bridge().RegisterReportHandler(H(handle), code1, code2, context, handler);
}
int32_t UnregisterReportHandler(OvertaHidHandle handle, OvertaReportRegistration registration) {
    return Bridge().UnregisterReportHandler(H(handle), registration);
}

// ---- identity ----

int32_t GetDevModelName(OvertaHidHandle handle, char* buffer) { return Bridge().GetDevModelName(H(handle), buffer); }
int32_t GetDevTypeName(OvertaHidHandle handle, char* buffer) { return Bridge().GetDevTypeName(H(handle), buffer); }
int32_t GetDevVersionName(OvertaHidHandle handle, char* buffer) {
    return Bridge().GetDevVersionName(H(handle), buffer);
}
int32_t GetDevModelNameEx(OvertaHidHandle handle, char* buffer, int32_t selector) {
    return Bridge().GetDevModelNameEx(H(handle), buffer, selector);
}
int32_t GetDevString(OvertaHidHandle handle, int32_t index, char* buffer) {
    return Bridge().GetDevString(H(handle), index, buffer);
}
int32_t GetDevInterfaceInfo(OvertaHidHandle handle, uint8_t* record) {
    return Bridge().GetDevInterfaceInfo(H(handle), record);
}
int32_t GetDevFirmwareInfo(OvertaHidHandle handle, uint8_t* b1, uint8_t* b2, uint8_t* b3, uint8_t* b4, uint8_t* b5,
                           uint8_t* b6, uint8_t* b7) {
    return Bridge().GetDevFirmwareInfo(H(handle), b1, b2, b3, b4, b5, b6, b7);
}
int32_t DevVerifyFirmware(OvertaHidHandle handle, uint8_t* buffer, int32_t length) {
    return Bridge().DevVerifyFirmware(H(handle), buffer, length);
}
int32_t SetDevModeFlag(OvertaHidHandle handle, uint8_t* flag) { return Bridge().SetDevModeFlag(H(handle), flag); }
int32_t DevIAPQuerySupport(OvertaHidHandle handle) { return Bridge().DevIAPQuerySupport(H(handle)); }
int32_t DevIAPQueryVersion(OvertaHidHandle handle, uint8_t* major, uint8_t* minor) {
    return Bridge().DevIAPQueryVersion(H(handle), major, minor);
}

// ---- loader ----

int32_t DevIAPQueryLoaderReady(OvertaHidHandle handle) { return Bridge().DevIAPQueryLoaderReady(H(handle)); }
int32_t DevIAPEraseFlash(OvertaHidHandle handle) { return Bridge().DevIAPEraseFlash(H(handle)); }
int32_t DevIAPInvalidAppInfo(OvertaHidHandle handle) { return Bridge().DevIAPInvalidAppInfo(H(handle)); }
int32_t DevIAPSetLockKey(OvertaHidHandle handle, const char* key, int32_t length) {
    return Bridge().DevIAPSetLockKey(H(handle), key, length);
}
int32_t DevIAPWriteBlock(OvertaHidHandle handle, uint8_t page, uint8_t block, uint8_t length, uint8_t checksum,
                         const uint8_t* data) {
    return Bridge().DevIAPWriteBlock(H(handle), page, block, length, checksum, data);
}
int32_t DevIAPCheckBinaryCRC(OvertaHidHandle handle, uint16_t codeLength, uint16_t crc) {
    return Bridge().DevIAPCheckBinaryCRC(H(handle), codeLength, crc);
}
int32_t DevIAPCheckBinaryCRCEx(OvertaHidHandle handle, uint32_t value, uint16_t crc) {
    return Bridge().DevIAPCheckBinaryCRCEx(H(handle), value, crc);
}
int32_t DevMCUReset(OvertaHidHandle handle) { return Bridge().DevMCUReset(H(handle)); }

// ---- maintenance ----

int32_t SetDevReportMode(OvertaHidHandle handle, uint8_t mode) { return Bridge().SetDevReportMode(H(handle), mode); }
int32_t ResetDevFirmware(OvertaHidHandle handle) { return Bridge().ResetDevFirmware(H(handle)); }
int32_t DevResetAutoCalibration(OvertaHidHandle handle) { return Bridge().DevResetAutoCalibration(H(handle)); }
int32_t DevResetDAC(OvertaHidHandle handle) { return Bridge().DevResetDAC(H(handle)); }
int32_t DevWriteUpdateRecord(OvertaHidHandle handle, const uint8_t* record) {
    return Bridge().DevWriteUpdateRecord(H(handle), record);
}
int32_t DevGetBarcodeInfo(OvertaHidHandle handle, uint8_t* buffer, int32_t length) {
    return Bridge().DevGetBarcodeInfo(H(handle), buffer, length);
}
int32_t DevSaveBarcodeInfo(OvertaHidHandle handle, const uint8_t* buffer, int32_t length) {
    return Bridge().DevSaveBarcodeInfo(H(handle), buffer, length);
}
int32_t DevReadParameter(OvertaHidHandle handle, int32_t index, uint16_t* word) {
    return Bridge().DevReadParameter(H(handle), index, word);
}
int32_t DevWriteParameter(OvertaHidHandle handle, int32_t index, uint16_t word) {
    return Bridge().DevWriteParameter(H(handle), index, word);
}
int32_t DevReadTableWord(OvertaHidHandle handle, int32_t table, int32_t index, uint16_t* word) {
    return Bridge().DevReadTableWord(H(handle), table, index, word);
}
int32_t DevWriteTableWord(OvertaHidHandle handle, int32_t table, int32_t index, uint16_t word) {
    return Bridge().DevWriteTableWord(H(handle), table, index, word);
}

// ---- analog front end ----

int32_t KV8350SetWorkingMode(OvertaHidHandle handle, uint16_t mode) {
    return Bridge().KV8350SetWorkingMode(H(handle), mode);
}
int32_t KV8350ReadRegister(OvertaHidHandle handle, uint8_t chip, uint16_t address, uint16_t length,
                           uint8_t* buffer) {
    return Bridge().KV8350ReadRegister(H(handle), chip, address, length, buffer);
}
int32_t KV8350WriteRegister(OvertaHidHandle handle, uint8_t chip, uint16_t address, uint16_t length,
                            const uint8_t* data) {
    return Bridge().KV8350WriteRegister(H(handle), chip, address, length, data);
}
int32_t KV8350ReadSection(OvertaHidHandle handle, uint8_t section, uint16_t offset, uint16_t length,
                          uint8_t* buffer) {
    return Bridge().KV8350ReadSection(H(handle), section, offset, length, buffer);
}
int32_t KV8350WriteSection(OvertaHidHandle handle, uint8_t section, uint16_t offset, uint16_t length,
                           const uint8_t* data, int32_t flag) {
    return Bridge().KV8350WriteSection(H(handle), section, offset, length, data, flag);
}
int32_t KV8350TriggerScan(OvertaHidHandle handle, uint8_t selector1, uint8_t selector2) {
    return Bridge().KV8350TriggerScan(H(handle), selector1, selector2);
}
int32_t KV8350SetFrequency(OvertaHidHandle handle, uint8_t code, uint8_t* status) {
    return Bridge().KV8350SetFrequency(H(handle), code, status);
}
int32_t KV8350SoftRestart(OvertaHidHandle handle, uint16_t mode) {
    return Bridge().KV8350SoftRestart(H(handle), mode);
}
int32_t KV8350RunCalibration4(OvertaHidHandle handle, int32_t mode) {
    return Bridge().KV8350RunCalibration4(H(handle), mode);
}
int32_t KV8350SelectFreqIndex(OvertaHidHandle handle, uint8_t* reply, int32_t index) {
    return Bridge().KV8350SelectFreqIndex(H(handle), reply, index);
}
int32_t KV8350RequestRawData(OvertaHidHandle handle, int32_t kind) {
    return Bridge().KV8350RequestRawData(H(handle), kind);
}
int32_t KV8350SetAutoFrequency(OvertaHidHandle handle, int32_t on) {
    return Bridge().KV8350SetAutoFrequency(H(handle), on);
}

}  // extern "C"
