// The maker's device library on Windows, HidBridge.dll: every operation of
// HidBridge.h, exported by ordinal only, in the standard Windows calling
// convention, in one table.
//
// Windows code only (the calling convention is Windows'): DllBridge resolves
// each operation with GetProcAddress at its ordinal and calls it through the
// types below, and the build writes the export list (.def) of the tests'
// own library from the same table (device/HidBridgeDef.cmake), so an
// ordinal, a name or a signature is written once.
//
// The types: the device handle is the library's own opaque pointer; the
// 524-byte HidDeviceRecord travels by value (its layout is asserted in
// HidDeviceRecord.h); callbacks are in the same calling convention as the
// operations, and a report handler may run on a thread of the library.
// Results are nonzero on success unless HidBridge.h says otherwise.
#pragma once

#include <cstdint>

#include "device/HidDeviceRecord.h"

// The standard Windows calling convention, which on x86 decides who clears
// the arguments off the stack (on x64 there is one convention only).
#define OVERTA_DLL_CALL __stdcall

namespace overta::device::dll {

struct Device;  // the library's own, never looked into
using Handle = Device*;
using Registration = std::uintptr_t;  // 0: none

// (context, device path, text, value 1, value 2) -> 1 takes the device, 0 passes.
using EnumerateCallback = std::int32_t(OVERTA_DLL_CALL*)(void* context, const char* devicePath, const char* text,
                                                         std::uint32_t value1, std::uint32_t value2);
// EnumerateKnownHidDevicesEx's: as above plus word 1 and word 2.
using EnumerateKnownCallback = std::int32_t(OVERTA_DLL_CALL*)(void* context, const char* devicePath,
                                                              const char* text, std::uint32_t value1,
                                                              std::uint32_t value2, std::uint16_t word1,
                                                              std::uint16_t word2);
// (context, reserved, report): the report is kHidReportBytes long.
using ReportHandler = void(OVERTA_DLL_CALL*)(void* context, std::uintptr_t reserved, const std::uint8_t* report);

}  // namespace overta::device::dll

// X(ordinal, name, result, (parameters)) for every operation, one a line
// (the build reads the lines that start with "X(").
// clang-format off
#define OVERTA_HIDBRIDGE_ORDINALS(X) \
  /* discovery */ \
  X(103, EnumerateHidDevices, std::int32_t, (std::uint16_t vendorId, std::uint16_t productId, void* context, dll::EnumerateCallback callback)) \
  X(61, EnumerateKnownHidDevicesEx, std::int32_t, (void* context, dll::EnumerateKnownCallback callback)) \
  X(2, EnumerateKnownHidDevices, std::int32_t, (void* context, dll::EnumerateCallback callback)) \
  X(3, OpenHIDDevice, dll::Handle, (HidDeviceRecord record)) \
  X(4, CloseHIDDevice, std::int32_t, (dll::Handle handle)) \
  X(160, GetDevType, std::int32_t, (dll::Handle handle, HidDeviceRecord record)) \
  X(60, RegisterReportHandler, dll::Registration, (dll::Handle handle, std::uint8_t code1, std::uint8_t code2, void* context, dll::ReportHandler handler)) \
  X(59, UnregisterReportHandler, std::int32_t, (dll::Handle handle, dll::Registration registration)) \
  /* identity */ \
  X(25, GetDevModelName, std::int32_t, (dll::Handle handle, char* buffer)) \
  X(26, GetDevTypeName, std::int32_t, (dll::Handle handle, char* buffer)) \
  X(27, GetDevVersionName, std::int32_t, (dll::Handle handle, char* buffer)) \
  X(124, GetDevModelNameEx, std::int32_t, (dll::Handle handle, char* buffer, std::int32_t selector)) \
  X(205, GetDevString, std::int32_t, (dll::Handle handle, std::int32_t index, char* buffer)) \
  X(63, GetDevInterfaceInfo, std::int32_t, (dll::Handle handle, std::uint8_t* record)) \
  X(202, GetDevFirmwareInfo, std::int32_t, (dll::Handle handle, std::uint8_t* b1, std::uint8_t* b2, std::uint8_t* b3, std::uint8_t* b4, std::uint8_t* b5, std::uint8_t* b6, std::uint8_t* b7)) \
  X(123, DevVerifyFirmware, std::int32_t, (dll::Handle handle, std::uint8_t* buffer, std::int32_t length)) \
  X(182, SetDevModeFlag, std::int32_t, (dll::Handle handle, std::uint8_t* flag)) \
  X(65, DevIAPQuerySupport, std::int32_t, (dll::Handle handle)) \
  X(70, DevIAPQueryVersion, std::int32_t, (dll::Handle handle, std::uint8_t* major, std::uint8_t* minor)) \
  /* loader */ \
  X(69, DevIAPQueryLoaderReady, std::int32_t, (dll::Handle handle)) \
  X(66, DevIAPEraseFlash, std::int32_t, (dll::Handle handle)) \
  X(67, DevIAPInvalidAppInfo, std::int32_t, (dll::Handle handle)) \
  X(163, DevIAPSetLockKey, std::int32_t, (dll::Handle handle, const char* key, std::int32_t length)) \
  X(71, DevIAPWriteBlock, std::int32_t, (dll::Handle handle, std::uint8_t page, std::uint8_t block, std::uint8_t length, std::uint8_t checksum, const std::uint8_t* data)) \
  X(72, DevIAPCheckBinaryCRC, std::int32_t, (dll::Handle handle, std::uint16_t codeLength, std::uint16_t crc)) \
  X(206, DevIAPCheckBinaryCRCEx, std::int32_t, (dll::Handle handle, std::uint32_t value, std::uint16_t crc)) \
  X(68, DevMCUReset, std::int32_t, (dll::Handle handle)) \
  /* maintenance */ \
  X(31, SetDevReportMode, std::int32_t, (dll::Handle handle, std::uint8_t mode)) \
  X(40, ResetDevFirmware, std::int32_t, (dll::Handle handle)) \
  X(76, DevResetAutoCalibration, std::int32_t, (dll::Handle handle)) \
  X(129, DevResetDAC, std::int32_t, (dll::Handle handle)) \
  X(149, DevWriteUpdateRecord, std::int32_t, (dll::Handle handle, const std::uint8_t* record)) \
  X(122, DevGetBarcodeInfo, std::int32_t, (dll::Handle handle, std::uint8_t* buffer, std::int32_t length)) \
  X(136, DevSaveBarcodeInfo, std::int32_t, (dll::Handle handle, const std::uint8_t* buffer, std::int32_t length)) \
  X(6, DevReadParameter, std::int32_t, (dll::Handle handle, std::int32_t index, std::uint16_t* word)) \
  X(7, DevWriteParameter, std::int32_t, (dll::Handle handle, std::int32_t index, std::uint16_t word)) \
  X(101, DevReadTableWord, std::int32_t, (dll::Handle handle, std::int32_t table, std::int32_t index, std::uint16_t* word)) \
  X(102, DevWriteTableWord, std::int32_t, (dll::Handle handle, std::int32_t table, std::int32_t index, std::uint16_t word)) \
  /* analog front end */ \
  X(177, KV8350SetWorkingMode, std::int32_t, (dll::Handle handle, std::uint16_t mode)) \
  X(178, KV8350ReadRegister, std::int32_t, (dll::Handle handle, std::uint8_t chip, std::uint16_t address, std::uint16_t length, std::uint8_t* buffer)) \
  X(179, KV8350WriteRegister, std::int32_t, (dll::Handle handle, std::uint8_t chip, std::uint16_t address, std::uint16_t length, const std::uint8_t* data)) \
  X(180, KV8350ReadSection, std::int32_t, (dll::Handle handle, std::uint8_t section, std::uint16_t offset, std::uint16_t length, std::uint8_t* buffer)) \
  X(181, KV8350WriteSection, std::int32_t, (dll::Handle handle, std::uint8_t section, std::uint16_t offset, std::uint16_t length, const std::uint8_t* data, std::int32_t flag)) \
  X(184, KV8350TriggerScan, std::int32_t, (dll::Handle handle, std::uint8_t selector1, std::uint8_t selector2)) \
  X(185, KV8350SetFrequency, std::int32_t, (dll::Handle handle, std::uint8_t code, std::uint8_t* status)) \
  X(191, KV8350SoftRestart, std::int32_t, (dll::Handle handle, std::uint16_t mode)) \
  X(203, KV8350RunCalibration4, std::int32_t, (dll::Handle handle, std::int32_t mode)) \
  X(135, KV8350SelectFreqIndex, std::int32_t, (dll::Handle handle, std::uint8_t* reply, std::int32_t index)) \
  X(193, KV8350RequestRawData, std::int32_t, (dll::Handle handle, std::int32_t kind)) \
  X(204, KV8350SetAutoFrequency, std::int32_t, (dll::Handle handle, std::int32_t on))
// clang-format on
