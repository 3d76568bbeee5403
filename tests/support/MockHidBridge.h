// A scripted HidBridge for the tests of the parameter block's device reads
// and writes: every operation is a gmock method.
#pragma once

#include <gmock/gmock.h>

#include "device/HidBridge.h"

namespace overta::testing {

using device::HidHandle;
using device::HidDeviceRecord;
using device::EnumerateCallback;
using device::EnumerateKnownCallback;
using device::ReportHandler;
using device::ReportRegistration;
using device::RemovalListener;

class MockHidBridge : public device::HidBridge {
public:
    MOCK_METHOD(int, EnumerateHidDevices, (std::uint16_t vendorId, std::uint16_t productId, void* context, EnumerateCallback callback), (override));
    MOCK_METHOD(int, EnumerateKnownHidDevicesEx, (void* context, EnumerateKnownCallback callback), (override));
    MOCK_METHOD(int, EnumerateKnownHidDevices, (void* context, EnumerateCallback callback), (override));
    MOCK_METHOD(HidHandle, OpenHIDDevice, (HidDeviceRecord record), (override));
    MOCK_METHOD(int, CloseHIDDevice, (HidHandle handle), (override));
    MOCK_METHOD(int, GetDevType, (HidHandle handle, HidDeviceRecord record), (override));
    MOCK_METHOD(ReportRegistration, RegisterReportHandler, (HidHandle handle, std::uint8_t code1, std::uint8_t code2, void* context, ReportHandler handler), (override));
    MOCK_METHOD(int, UnregisterReportHandler, (HidHandle handle, ReportRegistration registration), (override));
    MOCK_METHOD(int, GetDevModelName, (HidHandle handle, char* buffer), (override));
    MOCK_METHOD(int, GetDevTypeName, (HidHandle handle, char* buffer), (override));
    MOCK_METHOD(int, GetDevVersionName, (HidHandle handle, char* buffer), (override));
    MOCK_METHOD(int, GetDevModelNameEx, (HidHandle handle, char* buffer, int selector), (override));
    MOCK_METHOD(int, GetDevString, (HidHandle handle, int index, char* buffer), (override));
    MOCK_METHOD(int, GetDevInterfaceInfo, (HidHandle handle, std::uint8_t* record), (override));
    MOCK_METHOD(int, GetDevFirmwareInfo, (HidHandle handle, std::uint8_t* b1, std::uint8_t* b2, std::uint8_t* b3, std::uint8_t* b4, std::uint8_t* b5, std::uint8_t* b6, std::uint8_t* b7), (override));
    MOCK_METHOD(int, DevVerifyFirmware, (HidHandle handle, std::uint8_t* buffer, int length), (override));
    MOCK_METHOD(int, SetDevModeFlag, (HidHandle handle, std::uint8_t* flag), (override));
    MOCK_METHOD(int, DevIAPQuerySupport, (HidHandle handle), (override));
    MOCK_METHOD(int, DevIAPQueryVersion, (HidHandle handle, std::uint8_t* major, std::uint8_t* minor), (override));
    MOCK_METHOD(int, DevIAPQueryLoaderReady, (HidHandle handle), (override));
    MOCK_METHOD(int, DevIAPEraseFlash, (HidHandle handle), (override));
    MOCK_METHOD(int, DevIAPInvalidAppInfo, (HidHandle handle), (override));
    MOCK_METHOD(int, DevIAPSetLockKey, (HidHandle handle, const char* key, int length), (override));
    MOCK_METHOD(int, DevIAPWriteBlock, (HidHandle handle, std::uint8_t page, std::uint8_t block, std::uint8_t length, std::uint8_t checksum, const std::uint8_t* data), (override));
    MOCK_METHOD(int, DevIAPCheckBinaryCRC, (HidHandle handle, std::uint16_t codeLength, std::uint16_t crc), (override));
    MOCK_METHOD(int, DevIAPCheckBinaryCRCEx, (HidHandle handle, std::uint32_t value, std::uint16_t crc), (override));
    MOCK_METHOD(int, DevMCUReset, (HidHandle handle), (override));
    MOCK_METHOD(int, SetDevReportMode, (HidHandle handle, std::uint8_t mode), (override));
    MOCK_METHOD(int, ResetDevFirmware, (HidHandle handle), (override));
    MOCK_METHOD(int, DevResetAutoCalibration, (HidHandle handle), (override));
    MOCK_METHOD(int, DevResetDAC, (HidHandle handle), (override));
    MOCK_METHOD(int, DevWriteUpdateRecord, (HidHandle handle, const std::uint8_t* record), (override));
    MOCK_METHOD(int, DevGetBarcodeInfo, (HidHandle handle, std::uint8_t* buffer, int length), (override));
    MOCK_METHOD(int, DevSaveBarcodeInfo, (HidHandle handle, const std::uint8_t* buffer, int length), (override));
    MOCK_METHOD(int, DevReadParameter, (HidHandle handle, int index, std::uint16_t* word), (override));
    MOCK_METHOD(int, DevWriteParameter, (HidHandle handle, int index, std::uint16_t word), (override));
    MOCK_METHOD(int, DevReadTableWord, (HidHandle handle, int table, int index, std::uint16_t* word), (override));
    MOCK_METHOD(int, DevWriteTableWord, (HidHandle handle, int table, int index, std::uint16_t word), (override));
    MOCK_METHOD(int, KV8350SetWorkingMode, (HidHandle handle, std::uint16_t mode), (override));
    MOCK_METHOD(int, KV8350ReadRegister, (HidHandle handle, std::uint8_t chip, std::uint16_t address, std::uint16_t length, std::uint8_t* buffer), (override));
    MOCK_METHOD(int, KV8350WriteRegister, (HidHandle handle, std::uint8_t chip, std::uint16_t address, std::uint16_t length, const std::uint8_t* data), (override));
    MOCK_METHOD(int, KV8350ReadSection, (HidHandle handle, std::uint8_t section, std::uint16_t offset, std::uint16_t length, std::uint8_t* buffer), (override));
    MOCK_METHOD(int, KV8350WriteSection, (HidHandle handle, std::uint8_t section, std::uint16_t offset, std::uint16_t length, const std::uint8_t* data, int flag), (override));
    MOCK_METHOD(int, KV8350TriggerScan, (HidHandle handle, std::uint8_t selector1, std::uint8_t selector2), (override));
    MOCK_METHOD(int, KV8350SetFrequency, (HidHandle handle, std::uint8_t code, std::uint8_t* status), (override));
    MOCK_METHOD(int, KV8350SoftRestart, (HidHandle handle, std::uint16_t mode), (override));
    MOCK_METHOD(int, KV8350RunCalibration4, (HidHandle handle, int mode), (override));
    MOCK_METHOD(int, KV8350SelectFreqIndex, (HidHandle handle, std::uint8_t* reply, int index), (override));
    MOCK_METHOD(int, KV8350RequestRawData, (HidHandle handle, int kind), (override));
    MOCK_METHOD(int, KV8350SetAutoFrequency, (HidHandle handle, int on), (override));
    MOCK_METHOD(void, SetRemovalListener, (RemovalListener listener), (override));
};

}  // namespace overta::testing
