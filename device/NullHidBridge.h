// A device library that answers nothing: every operation fails (0, null) and
// the enumerations find no device. It stands in for a device library that
// cannot be used, so the tools see the ordinary "no controller attached";
// test bridges derive from it and give the few operations they play.
#pragma once

#include "device/HidBridge.h"

namespace overta::device {

// Implements every HidBridge operation as an immediate return of a value-initialized result, so
// each int operation yields 0, the open yields a null handle and the registration yields 0,
// whatever the arguments. No argument is read or written, so callbacks are never invoked, output
// buffers keep whatever the caller left in them and the listener is never stored. A derived bridge
// overrides only the operations it plays; every operation it leaves alone keeps this behavior.
class NullHidBridge : public HidBridge {
public:
    // The callback is never called and the count of offered devices is 0, so the caller sees an
    // empty list rather than an error.
    int EnumerateHidDevices(std::uint16_t, std::uint16_t, void*, EnumerateCallback) override { return {}; }
    int EnumerateKnownHidDevicesEx(void*, EnumerateKnownCallback) override { return {}; }
    int EnumerateKnownHidDevices(void*, EnumerateCallback) override { return {}; }
    // A value-initialized HidHandle is null; a caller that checks the open result stops here,
    // before any per-handle call.
    HidHandle OpenHIDDevice(HidDeviceRecord) override { return {}; }
    int CloseHIDDevice(HidHandle) override { return {}; }
    int GetDevType(HidHandle, HidDeviceRecord) override { return {}; }
    // Registration 0 is the value SimBridge's UnregisterReportHandler rejects as no registration.
    ReportRegistration RegisterReportHandler(HidHandle, std::uint8_t, std::uint8_t, void*, ReportHandler) override { return {}; }
    int UnregisterReportHandler(HidHandle, ReportRegistration) override { return {}; }
    // The buffer is not touched, not even terminated, so a caller must test the 0 result before
    // reading it.
    int GetDevModelName(HidHandle, char*) override { return {}; }
    int GetDevTypeName(HidHandle, char*) override { return {}; }
    int GetDevVersionName(HidHandle, char*) override { return {}; }
    int GetDevModelNameEx(HidHandle, char*, int) override { return {}; }
    int GetDevString(HidHandle, int, char*) override { return {}; }
    int GetDevInterfaceInfo(HidHandle, std::uint8_t*) override { return {}; }
    // None of the seven output bytes is written.
    int GetDevFirmwareInfo(HidHandle, std::uint8_t*, std::uint8_t*, std::uint8_t*, std::uint8_t*, std::uint8_t*, std::uint8_t*, std::uint8_t*) override { return {}; }
    int DevVerifyFirmware(HidHandle, std::uint8_t*, int) override { return {}; }
    int SetDevModeFlag(HidHandle, std::uint8_t*) override { return {}; }
    int DevIAPQuerySupport(HidHandle) override { return {}; }
    int DevIAPQueryVersion(HidHandle, std::uint8_t*, std::uint8_t*) override { return {}; }
    int DevIAPQueryLoaderReady(HidHandle) override { return {}; }
    int DevIAPEraseFlash(HidHandle) override { return {}; }
    int DevIAPInvalidAppInfo(HidHandle) override { return {}; }
    int DevIAPSetLockKey(HidHandle, const char*, int) override { return {}; }
    int DevIAPWriteBlock(HidHandle, std::uint8_t, std::uint8_t, std::uint8_t, std::uint8_t, const std::uint8_t*) override { return {}; }
    int DevIAPCheckBinaryCRC(HidHandle, std::uint16_t, std::uint16_t) override { return {}; }
    int DevIAPCheckBinaryCRCEx(HidHandle, std::uint32_t, std::uint16_t) override { return {}; }
    int DevMCUReset(HidHandle) override { return {}; }
    int SetDevReportMode(HidHandle, std::uint8_t) override { return {}; }
    int ResetDevFirmware(HidHandle) override { return {}; }
    int DevResetAutoCalibration(HidHandle) override { return {}; }
    int DevResetDAC(HidHandle) override { return {}; }
    int DevWriteUpdateRecord(HidHandle, const std::uint8_t*) override { return {}; }
    // The buffer keeps its old contents; only the 0 result tells the caller nothing was read.
    int DevGetBarcodeInfo(HidHandle, std::uint8_t*, int) override { return {}; }
    int DevSaveBarcodeInfo(HidHandle, const std::uint8_t*, int) override { return {}; }
    int DevReadParameter(HidHandle, int, std::uint16_t*) override { return {}; }
    int DevWriteParameter(HidHandle, int, std::uint16_t) override { return {}; }
    int DevReadTableWord(HidHandle, int, int, std::uint16_t*) override { return {}; }
    int DevWriteTableWord(HidHandle, int, int, std::uint16_t) override { return {}; }
    int KV8350SetWorkingMode(HidHandle, std::uint16_t) override { return {}; }
    // The buffer is left as it was, whatever length is asked for.
    int KV8350ReadRegister(HidHandle, std::uint8_t, std::uint16_t, std::uint16_t, std::uint8_t*) override { return {}; }
    int KV8350WriteRegister(HidHandle, std::uint8_t, std::uint16_t, std::uint16_t, const std::uint8_t*) override { return {}; }
    int KV8350ReadSection(HidHandle, std::uint8_t, std::uint16_t, std::uint16_t, std::uint8_t*) override { return {}; }
    int KV8350WriteSection(HidHandle, std::uint8_t, std::uint16_t, std::uint16_t, const std::uint8_t*, int) override { return {}; }
    int KV8350TriggerScan(HidHandle, std::uint8_t, std::uint8_t) override { return {}; }
    int KV8350SetFrequency(HidHandle, std::uint8_t, std::uint8_t*) override { return {}; }
    int KV8350SoftRestart(HidHandle, std::uint16_t) override { return {}; }
    int KV8350RunCalibration4(HidHandle, int) override { return {}; }
    int KV8350SelectFreqIndex(HidHandle, std::uint8_t*, int) override { return {}; }
    int KV8350RequestRawData(HidHandle, int) override { return {}; }
    int KV8350SetAutoFrequency(HidHandle, int) override { return {}; }
    // The listener is dropped and never called, so no removal is ever reported through this
    // bridge.
    void SetRemovalListener(RemovalListener) override {}
};

}  // namespace overta::device
