// libovsim_hidbridge.so: the device library's C interface
// (overta/hidbridge.h) on top of the ovsim client, SimBridge. It lets the
// tools run the whole path a real station runs -- tool, loaded library,
// controller -- with ovsim as the controller, and it is the reference a
// maker's library can be held against.
//
// Everything here is a thin translation: the handle is SimBridge's own
// (a serial number, so a stale handle fails instead of touching freed
// memory), the device record is copied field by field, the callbacks go to
// the bridge as they are (OvsimBridge.h).
//
// Nothing may leave a C function by exception: every export runs its
// operation through Guarded (Guarded.h).
#define OVERTA_HIDBRIDGE_BUILDING_LIBRARY
#include <overta/hidbridge.h>

#include <cstring>
#include <utility>

#include "ovsim_hidbridge/Guarded.h"
#include "ovsim_hidbridge/OvsimBridge.h"

namespace {

using overta::device::HidDeviceRecord;
using overta::device::HidHandle;
using overta::device::RemovalListener;
using overta::ovsim_hidbridge::Guarded;
using overta::ovsim_hidbridge::OvsimBridge;

// The C handle and the bridge's HidHandle are the same value cast each way: OpenHIDDevice casts
// out, and every export that takes a handle casts back in through H, with no lookup here.
HidHandle H(OvertaHidHandle handle) { return reinterpret_cast<HidHandle>(handle); }

// Copies the C record field by field into the bridge's own record type, because the two structs
// are declared separately and need not share a layout.
HidDeviceRecord Record(const OvertaHidDeviceRecord& record) {
    HidDeviceRecord out;
    std::memcpy(out.path, record.path, sizeof out.path);
    // Copying sizeof out.path bytes and then zeroing the last one gives a terminated string even
    // when the caller filled the whole path buffer without a terminator.
    out.path[sizeof out.path - 1] = '\0';
    out.number1 = record.number1;
    out.number2 = record.number2;
    out.word1 = record.word1;
    out.word2 = record.word2;
    return out;
}

}  // namespace

extern "C" {

// Answers without calling OvsimBridge(), so a loader can check the interface version before any
// ovsim client is made or any socket is chosen.
uint32_t HidBridgeInterfaceVersion(void) { return OVERTA_HIDBRIDGE_INTERFACE_VERSION; }

// The bridge's listener already keeps the promise of the header: once it is
// replaced, the old one is neither running nor called again.
int32_t SetRemovalHandler(void* context, OvertaRemovalHandler handler) {
    // Returns 1 once the listener is handed over, and 0 if making the bridge or replacing the
    // listener throws.
    return Guarded<int32_t>(0, [&] {
        // With a null handler the listener stays empty and is passed on as it is, so no wrapper
        // that would call a null pointer is ever installed.
        RemovalListener listener;
        if (handler != nullptr)
            listener = [context, handler](HidHandle handle) {
                handler(context, reinterpret_cast<OvertaHidHandle>(handle));
            };
        OvsimBridge().SetRemovalListener(std::move(listener));
        return 1;
    });
}

// ---- discovery ----

int32_t EnumerateHidDevices(uint16_t vendorId, uint16_t productId, void* context, OvertaEnumerateCallback callback) {
    // Every export below follows one pattern: calling OvsimBridge() inside the lambda makes the
    // bridge on first use, and a throw there or in the bridge call becomes the failure value.
    // Capturing by reference is enough because Guarded runs the lambda before it returns.
    return Guarded<int32_t>(0,
                            [&] { return OvsimBridge().EnumerateHidDevices(vendorId, productId, context, callback); });
}
// The callback goes to the bridge untouched, and whatever the bridge returns is passed back
// unchanged; only a throw is turned into 0.
int32_t EnumerateKnownHidDevicesEx(void* context, OvertaEnumerateKnownCallback callback) {
    return Guarded<int32_t>(0, [&] { return OvsimBridge().EnumerateKnownHidDevicesEx(context, callback); });
}
int32_t EnumerateKnownHidDevices(void* context, OvertaEnumerateCallback callback) {
    return Guarded<int32_t>(0, [&] { return OvsimBridge().EnumerateKnownHidDevices(context, callback); });
}
// The only export whose failure value is a null handle. The C record arrives by value and is
// converted with Record before the call, and the bridge's handle is cast to the type the caller
// keeps and passes back.
OvertaHidHandle OpenHIDDevice(OvertaHidDeviceRecord record) {
    return Guarded<OvertaHidHandle>(
        nullptr, [&] { return reinterpret_cast<OvertaHidHandle>(OvsimBridge().OpenHIDDevice(Record(record))); });
}
// Whether the handle still names an open device is for the bridge to decide; this layer only casts
// it.
int32_t CloseHIDDevice(OvertaHidHandle handle) {
    return Guarded<int32_t>(0, [&] { return OvsimBridge().CloseHIDDevice(H(handle)); });
}
// The record is converted with Record, so the bridge sees the same terminated path that
// OpenHIDDevice would.
int32_t GetDevType(OvertaHidHandle handle, OvertaHidDeviceRecord record) {
    return Guarded<int32_t>(0, [&] { return OvsimBridge().GetDevType(H(handle), Record(record)); });
}
// 0 is the failure value for a registration; a nonzero value is what UnregisterReportHandler takes
// back together with the same handle.
OvertaReportRegistration RegisterReportHandler(OvertaHidHandle handle, uint8_t code1, uint8_t code2, void* context,
                                               OvertaReportHandler handler) {
    return Guarded<OvertaReportRegistration>(
        0, [&] { return OvsimBridge().RegisterReportHandler(H(handle), code1, code2, context, handler); });
}
int32_t UnregisterReportHandler(OvertaHidHandle handle, OvertaReportRegistration registration) {
    return Guarded<int32_t>(0, [&] { return OvsimBridge().UnregisterReportHandler(H(handle), registration); });
}

// ---- identity ----

int32_t GetDevModelName(OvertaHidHandle handle, char* buffer) {
    // The name getters pass the caller's buffer through with no size argument; how much the bridge
    // may write is set by the interface, not by this file.
    return Guarded<int32_t>(0, [&] { return OvsimBridge().GetDevModelName(H(handle), buffer); });
}
int32_t GetDevTypeName(OvertaHidHandle handle, char* buffer) {
    return Guarded<int32_t>(0, [&] { return OvsimBridge().GetDevTypeName(H(handle), buffer); });
}
int32_t GetDevVersionName(OvertaHidHandle handle, char* buffer) {
    return Guarded<int32_t>(0, [&] { return OvsimBridge().GetDevVersionName(H(handle), buffer); });
}
// selector is forwarded as given; this file gives it no meaning.
int32_t GetDevModelNameEx(OvertaHidHandle handle, char* buffer, int32_t selector) {
    return Guarded<int32_t>(0, [&] { return OvsimBridge().GetDevModelNameEx(H(handle), buffer, selector); });
}
int32_t GetDevString(OvertaHidHandle handle, int32_t index, char* buffer) {
    return Guarded<int32_t>(0, [&] { return OvsimBridge().GetDevString(H(handle), index, buffer); });
}
// record here is a raw byte buffer, unlike the device record struct taken by OpenHIDDevice and
// GetDevType.
int32_t GetDevInterfaceInfo(OvertaHidHandle handle, uint8_t* record) {
    return Guarded<int32_t>(0, [&] { return OvsimBridge().GetDevInterfaceInfo(H(handle), record); });
}
// The seven output pointers go through in order; this layer neither reads nor writes them.
int32_t GetDevFirmwareInfo(OvertaHidHandle handle, uint8_t* b1, uint8_t* b2, uint8_t* b3, uint8_t* b4, uint8_t* b5,
                           uint8_t* b6, uint8_t* b7) {
    return Guarded<int32_t>(0, [&] { return OvsimBridge().GetDevFirmwareInfo(H(handle), b1, b2, b3, b4, b5, b6, b7); });
}
// buffer and length go to the bridge as a pair; length is not compared with anything here.
int32_t DevVerifyFirmware(OvertaHidHandle handle, uint8_t* buffer, int32_t length) {
    return Guarded<int32_t>(0, [&] { return OvsimBridge().DevVerifyFirmware(H(handle), buffer, length); });
}
int32_t SetDevModeFlag(OvertaHidHandle handle, uint8_t* flag) {
    return Guarded<int32_t>(0, [&] { return OvsimBridge().SetDevModeFlag(H(handle), flag); });
}
int32_t DevIAPQuerySupport(OvertaHidHandle handle) {
    return Guarded<int32_t>(0, [&] { return OvsimBridge().DevIAPQuerySupport(H(handle)); });
}
int32_t DevIAPQueryVersion(OvertaHidHandle handle, uint8_t* major, uint8_t* minor) {
    return Guarded<int32_t>(0, [&] { return OvsimBridge().DevIAPQueryVersion(H(handle), major, minor); });
}

// ---- loader ----

int32_t DevIAPQueryLoaderReady(OvertaHidHandle handle) {
    // This file keeps no state between loader calls, so any order among erase, block writes, CRC
    // checks and reset is enforced, if at all, by the bridge.
    return Guarded<int32_t>(0, [&] { return OvsimBridge().DevIAPQueryLoaderReady(H(handle)); });
}
int32_t DevIAPEraseFlash(OvertaHidHandle handle) {
    return Guarded<int32_t>(0, [&] { return OvsimBridge().DevIAPEraseFlash(H(handle)); });
}
int32_t DevIAPInvalidAppInfo(OvertaHidHandle handle) {
    return Guarded<int32_t>(0, [&] { return OvsimBridge().DevIAPInvalidAppInfo(H(handle)); });
}
int32_t DevIAPSetLockKey(OvertaHidHandle handle, const char* key, int32_t length) {
    return Guarded<int32_t>(0, [&] { return OvsimBridge().DevIAPSetLockKey(H(handle), key, length); });
}
// page, block, length and checksum are bytes in the C signature, and the checksum is the caller's
// own, passed on without recomputation.
int32_t DevIAPWriteBlock(OvertaHidHandle handle, uint8_t page, uint8_t block, uint8_t length, uint8_t checksum,
                         const uint8_t* data) {
    return Guarded<int32_t>(
        0, [&] { return OvsimBridge().DevIAPWriteBlock(H(handle), page, block, length, checksum, data); });
}
int32_t DevIAPCheckBinaryCRC(OvertaHidHandle handle, uint16_t codeLength, uint16_t crc) {
    return Guarded<int32_t>(0, [&] { return OvsimBridge().DevIAPCheckBinaryCRC(H(handle), codeLength, crc); });
}
// The Ex form takes a 32-bit value where DevIAPCheckBinaryCRC takes a 16-bit code length; both
// pass the CRC unchanged.
int32_t DevIAPCheckBinaryCRCEx(OvertaHidHandle handle, uint32_t value, uint16_t crc) {
    return Guarded<int32_t>(0, [&] { return OvsimBridge().DevIAPCheckBinaryCRCEx(H(handle), value, crc); });
}
int32_t DevMCUReset(OvertaHidHandle handle) {
    return Guarded<int32_t>(0, [&] { return OvsimBridge().DevMCUReset(H(handle)); });
}

// ---- maintenance ----

int32_t SetDevReportMode(OvertaHidHandle handle, uint8_t mode) {
    return Guarded<int32_t>(0, [&] { return OvsimBridge().SetDevReportMode(H(handle), mode); });
}
int32_t ResetDevFirmware(OvertaHidHandle handle) {
    return Guarded<int32_t>(0, [&] { return OvsimBridge().ResetDevFirmware(H(handle)); });
}
int32_t DevResetAutoCalibration(OvertaHidHandle handle) {
    return Guarded<int32_t>(0, [&] { return OvsimBridge().DevResetAutoCalibration(H(handle)); });
}
int32_t DevResetDAC(OvertaHidHandle handle) {
    return Guarded<int32_t>(0, [&] { return OvsimBridge().DevResetDAC(H(handle)); });
}
int32_t DevWriteUpdateRecord(OvertaHidHandle handle, const uint8_t* record) {
    return Guarded<int32_t>(0, [&] { return OvsimBridge().DevWriteUpdateRecord(H(handle), record); });
}
// The length is forwarded as a signed 32-bit value, so a negative length reaches the bridge as it
// is.
int32_t DevGetBarcodeInfo(OvertaHidHandle handle, uint8_t* buffer, int32_t length) {
    return Guarded<int32_t>(0, [&] { return OvsimBridge().DevGetBarcodeInfo(H(handle), buffer, length); });
}
int32_t DevSaveBarcodeInfo(OvertaHidHandle handle, const uint8_t* buffer, int32_t length) {
    return Guarded<int32_t>(0, [&] { return OvsimBridge().DevSaveBarcodeInfo(H(handle), buffer, length); });
}
// index and table are signed 32-bit in the C interface and are forwarded unchanged, with no range
// check here.
int32_t DevReadParameter(OvertaHidHandle handle, int32_t index, uint16_t* word) {
    return Guarded<int32_t>(0, [&] { return OvsimBridge().DevReadParameter(H(handle), index, word); });
}
int32_t DevWriteParameter(OvertaHidHandle handle, int32_t index, uint16_t word) {
    return Guarded<int32_t>(0, [&] { return OvsimBridge().DevWriteParameter(H(handle), index, word); });
}
int32_t DevReadTableWord(OvertaHidHandle handle, int32_t table, int32_t index, uint16_t* word) {
    return Guarded<int32_t>(0, [&] { return OvsimBridge().DevReadTableWord(H(handle), table, index, word); });
}
int32_t DevWriteTableWord(OvertaHidHandle handle, int32_t table, int32_t index, uint16_t word) {
    return Guarded<int32_t>(0, [&] { return OvsimBridge().DevWriteTableWord(H(handle), table, index, word); });
}

// ---- analog front end ----

int32_t KV8350SetWorkingMode(OvertaHidHandle handle, uint16_t mode) {
    // The KV8350 exports follow the same translation: chip, section, address, offset and length go
    // through in the caller's units.
    return Guarded<int32_t>(0, [&] { return OvsimBridge().KV8350SetWorkingMode(H(handle), mode); });
}
int32_t KV8350ReadRegister(OvertaHidHandle handle, uint8_t chip, uint16_t address, uint16_t length, uint8_t* buffer) {
    return Guarded<int32_t>(0,
                            [&] { return OvsimBridge().KV8350ReadRegister(H(handle), chip, address, length, buffer); });
}
int32_t KV8350WriteRegister(OvertaHidHandle handle, uint8_t chip, uint16_t address, uint16_t length,
                            const uint8_t* data) {
    return Guarded<int32_t>(0,
                            [&] { return OvsimBridge().KV8350WriteRegister(H(handle), chip, address, length, data); });
}
int32_t KV8350ReadSection(OvertaHidHandle handle, uint8_t section, uint16_t offset, uint16_t length, uint8_t* buffer) {
    return Guarded<int32_t>(
        0, [&] { return OvsimBridge().KV8350ReadSection(H(handle), section, offset, length, buffer); });
}
// flag is forwarded as given; WriteAfeParameterBlock passes kAfeWriteSectionCommit (1) here to
// commit the write.
int32_t KV8350WriteSection(OvertaHidHandle handle, uint8_t section, uint16_t offset, uint16_t length,
                           const uint8_t* data, int32_t flag) {
    return Guarded<int32_t>(
        0, [&] { return OvsimBridge().KV8350WriteSection(H(handle), section, offset, length, data, flag); });
}
int32_t KV8350TriggerScan(OvertaHidHandle handle, uint8_t selector1, uint8_t selector2) {
    return Guarded<int32_t>(0, [&] { return OvsimBridge().KV8350TriggerScan(H(handle), selector1, selector2); });
}
// status is an output pointer the bridge fills; a throw leaves the caller with 0 and whatever the
// bridge had written by then.
int32_t KV8350SetFrequency(OvertaHidHandle handle, uint8_t code, uint8_t* status) {
    return Guarded<int32_t>(0, [&] { return OvsimBridge().KV8350SetFrequency(H(handle), code, status); });
}
int32_t KV8350SoftRestart(OvertaHidHandle handle, uint16_t mode) {
    return Guarded<int32_t>(0, [&] { return OvsimBridge().KV8350SoftRestart(H(handle), mode); });
}
int32_t KV8350RunCalibration4(OvertaHidHandle handle, int32_t mode) {
    return Guarded<int32_t>(0, [&] { return OvsimBridge().KV8350RunCalibration4(H(handle), mode); });
}
int32_t KV8350SelectFreqIndex(OvertaHidHandle handle, uint8_t* reply, int32_t index) {
    return Guarded<int32_t>(0, [&] { return OvsimBridge().KV8350SelectFreqIndex(H(handle), reply, index); });
}
int32_t KV8350RequestRawData(OvertaHidHandle handle, int32_t kind) {
    return Guarded<int32_t>(0, [&] { return OvsimBridge().KV8350RequestRawData(H(handle), kind); });
}
// on is passed as an int32_t, so any nonzero value reaches the bridge unchanged rather than folded
// to 1.
int32_t KV8350SetAutoFrequency(OvertaHidHandle handle, int32_t on) {
    return Guarded<int32_t>(0, [&] { return OvsimBridge().KV8350SetAutoFrequency(H(handle), on); });
}

}  // extern "C"
