// HidBridge: the device library interface. Every contact of both tools with a
// controller goes through one of these operations; the names and arguments are
// the library's own, with the device handle first. A backend (the ovsim socket
// client, the in-process model for tests, later a kernel hidraw backend)
// implements them; nothing above device/ knows which one runs.
//
// Conventions every backend keeps:
//   - Results are nonzero on success and 0 on failure unless an operation says
//     otherwise (GetDevType returns a type code, KV8350ReadSection the number
//     of bytes read, OpenHIDDevice a handle, RegisterReportHandler a
//     registration). Nothing throws.
//   - HidHandle is opaque and pointer-sized; null means "no device". A handle
//     stays valid until CloseHIDDevice. When its controller resets or leaves
//     the bus the handle goes dead: every later call on it fails (as on a
//     removed USB device) and the removal listener is told once; the caller
//     still closes it.
//   - Text buffers of the identity queries are kDevTextBufferSize bytes; a
//     backend never writes more and always NUL-terminates.
//   - Enumeration calls the callback once per HID collection of every present
//     device it lists (each collection has its own path, "...&col0N..."), and
//     stops at the first device the callback takes (returns 1). The result is
//     the number of devices the callback was offered; 0 when none was found.
//     The known-device enumerations list the devices the library knows by
//     itself; EnumerateHidDevices lists every device with the given ids.
//   - A report handler registered with (code1, code2) receives the input
//     reports whose byte 2 equals code1 and whose byte 3 equals code2, where
//     code2 0xFF matches any byte 3. Reports are kHidReportBytes long. Handlers
//     may run on a thread of the backend; they must only store what they get.
//     UnregisterReportHandler returns only after a call of that handler in
//     progress on another thread has returned, so the caller may free the
//     handler's context right afterwards.
//   - Fixed sizes the callers pass implicitly are named below; a backend reads
//     or writes exactly those many bytes through the given pointers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

#include "device/HidDeviceRecord.h"

namespace overta::device {

struct HidHandleTag;
using HidHandle = HidHandleTag*;

// 0 means "no registration".
using ReportRegistration = std::uintptr_t;

// EnumerateHidDevices, EnumerateKnownHidDevices: (context, device path,
// descriptive text, value 1, value 2) -> 1 takes the device, 0 passes.
using EnumerateCallback = int (*)(void* context, const char* devicePath, const char* text,
                                  std::uint32_t value1, std::uint32_t value2);
// EnumerateKnownHidDevicesEx: as above plus word 1 and word 2.
using EnumerateKnownCallback = int (*)(void* context, const char* devicePath, const char* text,
                                       std::uint32_t value1, std::uint32_t value2,
                                       std::uint16_t word1, std::uint16_t word2);
// (context, reserved, report bytes, report length).
using ReportHandler = void (*)(void* context, std::uintptr_t reserved, const std::uint8_t* report,
                               std::size_t length);
// Told once per open handle whose device went away (reset, unplug). May run
// on a backend thread, and for the in-process backend inside the call that
// made the controller leave; it must not call back into the bridge.
using RemovalListener = std::function<void(HidHandle)>;

constexpr std::size_t kHidReportBytes = 64;
constexpr std::size_t kDevTextBufferSize = 64;        // model, type, version, device string
constexpr std::size_t kInterfaceInfoBytes = 16;       // byte 1 touch support, byte 10 host interface
constexpr std::size_t kVerifyFirmwareBytes = 15;      // DevVerifyFirmware's usual length
constexpr std::size_t kIapBlockDataBytes = 32;        // DevIAPWriteBlock reads 32 data bytes
constexpr std::size_t kUpdateRecordBytes = 52;        // DevWriteUpdateRecord
constexpr std::size_t kBarcodeBlockBytes = 64;        // DevGetBarcodeInfo at most
constexpr std::size_t kBarcodeSaveBytes = 60;         // DevSaveBarcodeInfo at most
constexpr std::size_t kFreqIndexReplyBytes = 64;      // KV8350SelectFreqIndex reply buffer

// Host interface codes at byte 10 of the interface record.
constexpr std::uint8_t kInterfaceUsb = 1;
constexpr std::uint8_t kInterfaceUart = 2;
constexpr std::uint8_t kInterfaceI2c = 3;

class HidBridge {
public:
    virtual ~HidBridge() = default;

    // --- Discovery ---
    virtual int EnumerateHidDevices(std::uint16_t vendorId, std::uint16_t productId, void* context,
                                    EnumerateCallback callback) = 0;
    virtual int EnumerateKnownHidDevicesEx(void* context, EnumerateKnownCallback callback) = 0;
    virtual int EnumerateKnownHidDevices(void* context, EnumerateCallback callback) = 0;
    virtual HidHandle OpenHIDDevice(HidDeviceRecord record) = 0;
    virtual int CloseHIDDevice(HidHandle handle) = 0;
    virtual int GetDevType(HidHandle handle, HidDeviceRecord record) = 0;
    virtual ReportRegistration RegisterReportHandler(HidHandle handle, std::uint8_t code1, std::uint8_t code2,
                                                     void* context, ReportHandler handler) = 0;
    virtual int UnregisterReportHandler(HidHandle handle, ReportRegistration registration) = 0;

    // --- Identity ---
    virtual int GetDevModelName(HidHandle handle, char* buffer) = 0;
    virtual int GetDevTypeName(HidHandle handle, char* buffer) = 0;
    virtual int GetDevVersionName(HidHandle handle, char* buffer) = 0;
    virtual int GetDevModelNameEx(HidHandle handle, char* buffer, int selector) = 0;
    virtual int GetDevString(HidHandle handle, int index, char* buffer) = 0;
    virtual int GetDevInterfaceInfo(HidHandle handle, std::uint8_t* record) = 0;
    virtual int GetDevFirmwareInfo(HidHandle handle, std::uint8_t* b1, std::uint8_t* b2, std::uint8_t* b3,
                                   std::uint8_t* b4, std::uint8_t* b5, std::uint8_t* b6, std::uint8_t* b7) = 0;
    virtual int DevVerifyFirmware(HidHandle handle, std::uint8_t* buffer, int length) = 0;
    virtual int SetDevModeFlag(HidHandle handle, std::uint8_t* flag) = 0;
    virtual int DevIAPQuerySupport(HidHandle handle) = 0;
    virtual int DevIAPQueryVersion(HidHandle handle, std::uint8_t* major, std::uint8_t* minor) = 0;

    // --- Loader ---
    virtual int DevIAPQueryLoaderReady(HidHandle handle) = 0;
    virtual int DevIAPEraseFlash(HidHandle handle) = 0;
    virtual int DevIAPInvalidAppInfo(HidHandle handle) = 0;
    virtual int DevIAPSetLockKey(HidHandle handle, const char* key, int length) = 0;
    virtual int DevIAPWriteBlock(HidHandle handle, std::uint8_t page, std::uint8_t block, std::uint8_t length,
                                 std::uint8_t checksum, const std::uint8_t* data) = 0;
    virtual int DevIAPCheckBinaryCRC(HidHandle handle, std::uint16_t codeLength, std::uint16_t crc) = 0;
    virtual int DevIAPCheckBinaryCRCEx(HidHandle handle, std::uint32_t value, std::uint16_t crc) = 0;
    virtual int DevMCUReset(HidHandle handle) = 0;

    // --- Maintenance ---
    virtual int SetDevReportMode(HidHandle handle, std::uint8_t mode) = 0;
    virtual int ResetDevFirmware(HidHandle handle) = 0;
    virtual int DevResetAutoCalibration(HidHandle handle) = 0;
    virtual int DevResetDAC(HidHandle handle) = 0;
    virtual int DevWriteUpdateRecord(HidHandle handle, const std::uint8_t* record) = 0;
    virtual int DevGetBarcodeInfo(HidHandle handle, std::uint8_t* buffer, int length) = 0;
    virtual int DevSaveBarcodeInfo(HidHandle handle, const std::uint8_t* buffer, int length) = 0;
    virtual int DevReadParameter(HidHandle handle, int index, std::uint16_t* word) = 0;
    virtual int DevWriteParameter(HidHandle handle, int index, std::uint16_t word) = 0;
    virtual int DevReadTableWord(HidHandle handle, int table, int index, std::uint16_t* word) = 0;
    virtual int DevWriteTableWord(HidHandle handle, int table, int index, std::uint16_t word) = 0;

    // --- Analog front end ---
    virtual int KV8350SetWorkingMode(HidHandle handle, std::uint16_t mode) = 0;
    virtual int KV8350ReadRegister(HidHandle handle, std::uint8_t chip, std::uint16_t address, std::uint16_t length,
                                   std::uint8_t* buffer) = 0;
    virtual int KV8350WriteRegister(HidHandle handle, std::uint8_t chip, std::uint16_t address, std::uint16_t length,
                                    const std::uint8_t* data) = 0;
    // Returns the number of bytes read (0 on failure).
    virtual int KV8350ReadSection(HidHandle handle, std::uint8_t section, std::uint16_t offset, std::uint16_t length,
                                  std::uint8_t* buffer) = 0;
    virtual int KV8350WriteSection(HidHandle handle, std::uint8_t section, std::uint16_t offset, std::uint16_t length,
                                   const std::uint8_t* data, int flag) = 0;
    virtual int KV8350TriggerScan(HidHandle handle, std::uint8_t selector1, std::uint8_t selector2) = 0;
    virtual int KV8350SetFrequency(HidHandle handle, std::uint8_t code, std::uint8_t* status) = 0;
    virtual int KV8350SoftRestart(HidHandle handle, std::uint16_t mode) = 0;
    virtual int KV8350RunCalibration4(HidHandle handle, int mode) = 0;
    virtual int KV8350SelectFreqIndex(HidHandle handle, std::uint8_t* reply, int index) = 0;
    virtual int KV8350RequestRawData(HidHandle handle, int kind) = 0;
    virtual int KV8350SetAutoFrequency(HidHandle handle, int on) = 0;

    // --- Not a library operation: removal of an open device ---
    // One listener per bridge; a new one replaces the old, an empty one
    // removes it. Once this returns, the old listener is not running on any
    // other thread and is never called again, so whatever it reaches may be
    // destroyed next (called from inside the listener itself, it returns at
    // once and the running call finishes; see RemovalListenerSlot.h). The
    // platform turns a call into the page's device-change event.
    virtual void SetRemovalListener(RemovalListener listener) = 0;
};

}  // namespace overta::device
