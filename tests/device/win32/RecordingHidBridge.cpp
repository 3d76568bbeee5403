// A HidBridge.dll of the tests' own, for the Windows device bridge's tests:
// every operation of device/HidBridgeOrdinals.h in the library's calling
// convention. Each call writes one line into a log, its name and its
// arguments as numbers ("DevIAPWriteBlock 1 2 3 32 90 160": handle 1, page
// 2, ...; a pointer as the first byte it reads, or as the value it writes),
// and answers with a result of its own (its ordinal, unless the operation's
// result means something else), so a test sees which function each call
// reached and with what. The export list comes from the table; the tests'
// controls are exported by name:
//   OvertaTestCalls(buffer, size)   the log so far, one line per call
//   OvertaTestSendReport(c1, c2)    a report with bytes 2 and 3 = c1, c2 to
//                                   every matching handler, from a thread
//                                   of the library; the number delivered
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <type_traits>
#include <vector>

#include "device/HidBridge.h"  // the fixed buffer sizes
#include "device/HidBridgeOrdinals.h"

using namespace overta::device;

// Each handle this library gives out points to one of these, and Number() turns it back into its
// number for the log.
struct overta::device::dll::Device {
    int number;
};

namespace {

// Device numbers 1 to 3 sit at indexes 0 to 2, so a handle from OpenHIDDevice with number1 = 2
// points to gDevices[1] and is logged as 2.
dll::Device gDevices[3] = {{1}, {2}, {3}};

// Guards gLog, gHandlers and gNextRegistration, because report handlers and test calls can reach
// them from different threads.
std::mutex gMutex;
// Only appended to here; nothing in this library clears it, so OvertaTestCalls returns every line
// since the library was loaded.
std::string gLog;

// One stored handler registration: the handle it was made on, the two report codes it listens for,
// and the context passed back to the handler. A code2 of 0xFF matches any second code in
// OvertaTestSendReport.
struct Registered {
    dll::Handle handle;
    std::uint8_t code1;
    std::uint8_t code2;
    void* context;
    dll::ReportHandler handler;
};
// An ordered map, so OvertaTestSendReport delivers to handlers in the order they were registered.
std::map<dll::Registration, Registered> gHandlers;
// Counts up from 100 with each registration and is not reused after an unregister, so the first
// two registrations are 100 and 101.
dll::Registration gNextRegistration = 100;

// Builds the line before taking the lock and only appends under it. Each value follows one space,
// so Record("DevMCUReset", {2}) adds "DevMCUReset 2\n", and an empty list leaves the name alone on
// its line.
void Record(const char* name, std::initializer_list<long long> values) {
    std::string line = name;
    for (const long long value : values) line += " " + std::to_string(value);
    std::lock_guard lock(gMutex);
    gLog += line + "\n";
}

// A null handle is logged as 0, so a call made without an open device still leaves a readable
// line.
long long Number(dll::Handle handle) { return handle != nullptr ? handle->number : 0; }

// Truncates to kDevTextBufferSize bytes, counting the terminator, so every caller's buffer must
// hold at least that many bytes.
void Text(char* buffer, const char* text) { std::snprintf(buffer, kDevTextBufferSize, "%s", text); }

}  // namespace

extern "C" {

// Offers two paths, ending in col01 and col02, with the ids as four hex digits. It stops as soon
// as the callback returns 1 and returns how many paths it offered, so a callback that accepts the
// first path gives 1.
std::int32_t OVERTA_DLL_CALL EnumerateHidDevices(std::uint16_t vendorId, std::uint16_t productId, void* context,
                                                 dll::EnumerateCallback callback) {
    Record("EnumerateHidDevices", {vendorId, productId});
    std::int32_t offered = 0;
    for (int i = 1; i <= 2; ++i) {
        // The longest path this produces fits easily, and snprintf truncates rather than overruns
        // if it did not.
        char path[96];
        std::snprintf(path, sizeof path, "\\\\?\\hid#vid_%04x&pid_%04x&col0%d", vendorId, productId, i);
        ++offered;
        if (callback(context, path, "oVerta test", vendorId, productId) == 1) break;
    }
    return offered;
}

// Device i gets the numbers 10+i, 20+i, 30+i and 40+i, so the first offer is 11, 21, 31, 41. As in
// EnumerateHidDevices, a callback result of 1 stops the loop.
std::int32_t OVERTA_DLL_CALL EnumerateKnownHidDevicesEx(void* context, dll::EnumerateKnownCallback callback) {
    Record("EnumerateKnownHidDevicesEx", {});
    std::int32_t offered = 0;
    for (int i = 1; i <= 2; ++i) {
        ++offered;
        if (callback(context, i == 1 ? "known-1" : "known-2", "known", 10u + i, 20u + i, 30 + i, 40 + i) == 1) break;
    }
    return offered;
}

// The callback's result is ignored here, and exactly one device is always offered.
std::int32_t OVERTA_DLL_CALL EnumerateKnownHidDevices(void* context, dll::EnumerateCallback callback) {
    Record("EnumerateKnownHidDevices", {});
    callback(context, "known-1", "known", 11, 21);
    return 1;  // one device offered
}

// Logs the path's length instead of its text, so that every log line holds only numbers. This
// needs record.path to be null-terminated.
dll::Handle OVERTA_DLL_CALL OpenHIDDevice(HidDeviceRecord record) {
    Record("OpenHIDDevice", {record.number1, record.number2, record.word1, record.word2,
                             static_cast<long long>(std::strlen(record.path))});
    // The record's first number picks the device; anything else opens none.
    return record.number1 >= 1 && record.number1 <= 3 ? &gDevices[record.number1 - 1] : nullptr;
}

// Drops every handler registered on this handle, so a later OvertaTestSendReport no longer reaches
// them. Record has already released the lock by the time it is taken here.
std::int32_t OVERTA_DLL_CALL CloseHIDDevice(dll::Handle handle) {
    Record("CloseHIDDevice", {Number(handle)});
    std::lock_guard lock(gMutex);
    std::erase_if(gHandlers, [handle](const auto& entry) { return entry.second.handle == handle; });
    return 4;
}

std::int32_t OVERTA_DLL_CALL GetDevType(dll::Handle handle, HidDeviceRecord record) {
    Record("GetDevType", {Number(handle), record.number1, record.word2});
    return 10;  // a type code
}

// The number is taken and the entry stored under one lock, so concurrent registrations never share
// a number. The handle is kept so that CloseHIDDevice can find the entry.
dll::Registration OVERTA_DLL_CALL RegisterReportHandler(dll::Handle handle, std::uint8_t code1, std::uint8_t code2,
                                                        void* context, dll::ReportHandler handler) {
    Record("RegisterReportHandler", {Number(handle), code1, code2});
    std::lock_guard lock(gMutex);
    const dll::Registration registration = gNextRegistration++;
    gHandlers[registration] = {handle, code1, code2, context, handler};
    return registration;
}

// Only the registration number selects the entry; the handle is logged but not compared. The
// result is 59 if an entry was removed, and 0 for an unknown or already removed number.
std::int32_t OVERTA_DLL_CALL UnregisterReportHandler(dll::Handle handle, dll::Registration registration) {
    Record("UnregisterReportHandler", {Number(handle), static_cast<long long>(registration)});
    std::lock_guard lock(gMutex);
    return gHandlers.erase(registration) == 1 ? 59 : 0;
}

// The name getters write fixed text through Text and return their own ordinals, so a test can
// check both the text and which export it reached.
std::int32_t OVERTA_DLL_CALL GetDevModelName(dll::Handle handle, char* buffer) {
    Record("GetDevModelName", {Number(handle)});
    Text(buffer, "KVC6810");
    return 25;
}

std::int32_t OVERTA_DLL_CALL GetDevTypeName(dll::Handle handle, char* buffer) {
    Record("GetDevTypeName", {Number(handle)});
    Text(buffer, "6810");
    return 26;
}

std::int32_t OVERTA_DLL_CALL GetDevVersionName(dll::Handle handle, char* buffer) {
    Record("GetDevVersionName", {Number(handle)});
    Text(buffer, "V1.05");
    return 27;
}

std::int32_t OVERTA_DLL_CALL GetDevModelNameEx(dll::Handle handle, char* buffer, std::int32_t selector) {
    Record("GetDevModelNameEx", {Number(handle), selector});
    Text(buffer, "KVC6810-EX");
    return 124;
}

// The index is logged but does not change the text.
std::int32_t OVERTA_DLL_CALL GetDevString(dll::Handle handle, std::int32_t index, char* buffer) {
    Record("GetDevString", {Number(handle), index});
    Text(buffer, "string 8");
    return 205;
}

// Clears kInterfaceInfoBytes, then sets byte 1 to 1 and byte 10 to kInterfaceUsb, so the caller's
// record must be at least that long.
std::int32_t OVERTA_DLL_CALL GetDevInterfaceInfo(dll::Handle handle, std::uint8_t* record) {
    Record("GetDevInterfaceInfo", {Number(handle)});
    std::memset(record, 0, kInterfaceInfoBytes);
    record[1] = 1;
    record[10] = kInterfaceUsb;
    return 63;
}

// Each out pointer that is not null gets its own value, from 0x71 for b1 to 0x77 for b7. Null
// pointers are skipped, so a caller can ask for only some bytes.
std::int32_t OVERTA_DLL_CALL GetDevFirmwareInfo(dll::Handle handle, std::uint8_t* b1, std::uint8_t* b2,
                                                std::uint8_t* b3, std::uint8_t* b4, std::uint8_t* b5,
                                                std::uint8_t* b6, std::uint8_t* b7) {
    Record("GetDevFirmwareInfo", {Number(handle)});
    std::uint8_t* bytes[] = {b1, b2, b3, b4, b5, b6, b7};
    for (std::uint8_t i = 0; i < 7; ++i) {
        if (bytes[i] != nullptr) *bytes[i] = static_cast<std::uint8_t>(0x71 + i);
    }
    return 202;
}

// Writes 0, 1, 2, ... into the buffer, wrapping at 256. A length of zero or less writes nothing.
std::int32_t OVERTA_DLL_CALL DevVerifyFirmware(dll::Handle handle, std::uint8_t* buffer, std::int32_t length) {
    Record("DevVerifyFirmware", {Number(handle), length});
    for (std::int32_t i = 0; i < length; ++i) buffer[i] = static_cast<std::uint8_t>(i);
    return 123;
}

// Logs the value as passed in, then hands back one more, so 5 is logged and the caller reads 6. A
// value of 255 comes back as 0.
std::int32_t OVERTA_DLL_CALL SetDevModeFlag(dll::Handle handle, std::uint8_t* flag) {
    Record("SetDevModeFlag", {Number(handle), *flag});
    *flag = static_cast<std::uint8_t>(*flag + 1);
    return 182;
}

std::int32_t OVERTA_DLL_CALL DevIAPQuerySupport(dll::Handle handle) {
    Record("DevIAPQuerySupport", {Number(handle)});
    return 65;
}

// Both out pointers are written without a null check.
std::int32_t OVERTA_DLL_CALL DevIAPQueryVersion(dll::Handle handle, std::uint8_t* major, std::uint8_t* minor) {
    Record("DevIAPQueryVersion", {Number(handle)});
    *major = 3;
    *minor = 14;
    return 70;
}

std::int32_t OVERTA_DLL_CALL DevIAPQueryLoaderReady(dll::Handle handle) {
    Record("DevIAPQueryLoaderReady", {Number(handle)});
    return 69;
}

std::int32_t OVERTA_DLL_CALL DevIAPEraseFlash(dll::Handle handle) {
    Record("DevIAPEraseFlash", {Number(handle)});
    return 66;
}

std::int32_t OVERTA_DLL_CALL DevIAPInvalidAppInfo(dll::Handle handle) {
    Record("DevIAPInvalidAppInfo", {Number(handle)});
    return 67;
}

// Only the key's first character is logged, as a number.
std::int32_t OVERTA_DLL_CALL DevIAPSetLockKey(dll::Handle handle, const char* key, std::int32_t length) {
    Record("DevIAPSetLockKey", {Number(handle), key[0], length});
    return 163;
}

// Logs the first and last of kIapBlockDataBytes data bytes, whatever length says, so data must
// always hold a full block.
std::int32_t OVERTA_DLL_CALL DevIAPWriteBlock(dll::Handle handle, std::uint8_t page, std::uint8_t block,
                                              std::uint8_t length, std::uint8_t checksum, const std::uint8_t* data) {
    Record("DevIAPWriteBlock", {Number(handle), page, block, length, checksum, data[0], data[kIapBlockDataBytes - 1]});
    return 71;
}

std::int32_t OVERTA_DLL_CALL DevIAPCheckBinaryCRC(dll::Handle handle, std::uint16_t codeLength, std::uint16_t crc) {
    Record("DevIAPCheckBinaryCRC", {Number(handle), codeLength, crc});
    return 72;
}

std::int32_t OVERTA_DLL_CALL DevIAPCheckBinaryCRCEx(dll::Handle handle, std::uint32_t value, std::uint16_t crc) {
    Record("DevIAPCheckBinaryCRCEx", {Number(handle), value, crc});
    return 206;
}

std::int32_t OVERTA_DLL_CALL DevMCUReset(dll::Handle handle) {
    Record("DevMCUReset", {Number(handle)});
    return 68;
}

std::int32_t OVERTA_DLL_CALL SetDevReportMode(dll::Handle handle, std::uint8_t mode) {
    Record("SetDevReportMode", {Number(handle), mode});
    return 31;
}

std::int32_t OVERTA_DLL_CALL ResetDevFirmware(dll::Handle handle) {
    Record("ResetDevFirmware", {Number(handle)});
    return 40;
}

std::int32_t OVERTA_DLL_CALL DevResetAutoCalibration(dll::Handle handle) {
    Record("DevResetAutoCalibration", {Number(handle)});
    return 76;
}

std::int32_t OVERTA_DLL_CALL DevResetDAC(dll::Handle handle) {
    Record("DevResetDAC", {Number(handle)});
    return 129;
}

// As with the IAP block, the record must hold kUpdateRecordBytes, because its last byte is read.
std::int32_t OVERTA_DLL_CALL DevWriteUpdateRecord(dll::Handle handle, const std::uint8_t* record) {
    Record("DevWriteUpdateRecord", {Number(handle), record[0], record[kUpdateRecordBytes - 1]});
    return 149;
}

// Fills length bytes with the letter B, so a test can see how far the caller's buffer was written.
std::int32_t OVERTA_DLL_CALL DevGetBarcodeInfo(dll::Handle handle, std::uint8_t* buffer, std::int32_t length) {
    Record("DevGetBarcodeInfo", {Number(handle), length});
    std::memset(buffer, 'B', static_cast<std::size_t>(length));
    return 122;
}

std::int32_t OVERTA_DLL_CALL DevSaveBarcodeInfo(dll::Handle handle, const std::uint8_t* buffer, std::int32_t length) {
    Record("DevSaveBarcodeInfo", {Number(handle), buffer[0], length});
    return 136;
}

// Answers 0x1000 plus the index, so index 5 reads back 0x1005.
std::int32_t OVERTA_DLL_CALL DevReadParameter(dll::Handle handle, std::int32_t index, std::uint16_t* word) {
    Record("DevReadParameter", {Number(handle), index});
    *word = static_cast<std::uint16_t>(0x1000 + index);
    return 6;
}

std::int32_t OVERTA_DLL_CALL DevWriteParameter(dll::Handle handle, std::int32_t index, std::uint16_t word) {
    Record("DevWriteParameter", {Number(handle), index, word});
    return 7;
}

// Answers table * 1000 + index, cut to 16 bits, so table 2, index 7 reads back 2007.
std::int32_t OVERTA_DLL_CALL DevReadTableWord(dll::Handle handle, std::int32_t table, std::int32_t index,
                                              std::uint16_t* word) {
    Record("DevReadTableWord", {Number(handle), table, index});
    *word = static_cast<std::uint16_t>(table * 1000 + index);
    return 101;
}

std::int32_t OVERTA_DLL_CALL DevWriteTableWord(dll::Handle handle, std::int32_t table, std::int32_t index,
                                               std::uint16_t word) {
    Record("DevWriteTableWord", {Number(handle), table, index, word});
    return 102;
}

std::int32_t OVERTA_DLL_CALL KV8350SetWorkingMode(dll::Handle handle, std::uint16_t mode) {
    Record("KV8350SetWorkingMode", {Number(handle), mode});
    return 177;
}

// Fills the requested length with 0xA5.
std::int32_t OVERTA_DLL_CALL KV8350ReadRegister(dll::Handle handle, std::uint8_t chip, std::uint16_t address,
                                                std::uint16_t length, std::uint8_t* buffer) {
    Record("KV8350ReadRegister", {Number(handle), chip, address, length});
    std::memset(buffer, 0xA5, length);
    return 178;
}

std::int32_t OVERTA_DLL_CALL KV8350WriteRegister(dll::Handle handle, std::uint8_t chip, std::uint16_t address,
                                                 std::uint16_t length, const std::uint8_t* data) {
    Record("KV8350WriteRegister", {Number(handle), chip, address, length, data[0]});
    return 179;
}

// Fills the buffer with the section number and returns the length instead of an ordinal. Section 3
// with length 16 gives sixteen bytes of 3 and a result of 16.
std::int32_t OVERTA_DLL_CALL KV8350ReadSection(dll::Handle handle, std::uint8_t section, std::uint16_t offset,
                                               std::uint16_t length, std::uint8_t* buffer) {
    Record("KV8350ReadSection", {Number(handle), section, offset, length});
    std::memset(buffer, section, length);
    return length;  // the number of bytes read
}

std::int32_t OVERTA_DLL_CALL KV8350WriteSection(dll::Handle handle, std::uint8_t section, std::uint16_t offset,
                                                std::uint16_t length, const std::uint8_t* data, std::int32_t flag) {
    Record("KV8350WriteSection", {Number(handle), section, offset, length, data[0], flag});
    return 181;
}

std::int32_t OVERTA_DLL_CALL KV8350TriggerScan(dll::Handle handle, std::uint8_t selector1, std::uint8_t selector2) {
    Record("KV8350TriggerScan", {Number(handle), selector1, selector2});
    return 184;
}

// The status pointer is optional and is written only when one is given.
std::int32_t OVERTA_DLL_CALL KV8350SetFrequency(dll::Handle handle, std::uint8_t code, std::uint8_t* status) {
    Record("KV8350SetFrequency", {Number(handle), code});
    if (status != nullptr) *status = 0x5A;
    return 185;
}

std::int32_t OVERTA_DLL_CALL KV8350SoftRestart(dll::Handle handle, std::uint16_t mode) {
    Record("KV8350SoftRestart", {Number(handle), mode});
    return 191;
}

std::int32_t OVERTA_DLL_CALL KV8350RunCalibration4(dll::Handle handle, std::int32_t mode) {
    Record("KV8350RunCalibration4", {Number(handle), mode});
    return 203;
}

// Fills kFreqIndexReplyBytes with the index's low byte.
std::int32_t OVERTA_DLL_CALL KV8350SelectFreqIndex(dll::Handle handle, std::uint8_t* reply, std::int32_t index) {
    Record("KV8350SelectFreqIndex", {Number(handle), index});
    std::memset(reply, index, kFreqIndexReplyBytes);
    return 135;
}

std::int32_t OVERTA_DLL_CALL KV8350RequestRawData(dll::Handle handle, std::int32_t kind) {
    Record("KV8350RequestRawData", {Number(handle), kind});
    return 193;
}

std::int32_t OVERTA_DLL_CALL KV8350SetAutoFrequency(dll::Handle handle, std::int32_t on) {
    Record("KV8350SetAutoFrequency", {Number(handle), on});
    return 204;
}

// ---- the tests' controls ----

std::int32_t OvertaTestCalls(char* buffer, std::int32_t size) {
    // Copies only when size is larger than the log, leaving room for the terminator; otherwise the
    // buffer is left untouched. The log's length is returned either way, so a caller can ask with
    // a null buffer first, then pass that length + 1.
    std::lock_guard lock(gMutex);
    const auto length = static_cast<std::int32_t>(gLog.size());
    if (buffer != nullptr && size > length) std::memcpy(buffer, gLog.c_str(), gLog.size() + 1);
    return length;
}

std::int32_t OvertaTestSendReport(std::uint8_t code1, std::uint8_t code2) {
    // The matching entries are copied out under the lock, so handlers run without it and can
    // register or unregister without deadlocking.
    std::vector<Registered> matching;
    {
        std::lock_guard lock(gMutex);
        for (const auto& [registration, handler] : gHandlers) {
            // A handler registered with (5, 0xFF) receives both (5, 9) and (5, 1), while one
            // registered with (5, 9) receives only (5, 9).
            if (handler.code1 == code1 && (handler.code2 == 0xFF || handler.code2 == code2)) {
                matching.push_back(handler);
            }
        }
    }
    // All bytes other than 2, 3 and the last stay zero.
    std::uint8_t report[kHidReportBytes] = {};
    report[2] = code1;
    report[3] = code2;
    report[kHidReportBytes - 1] = 0x3F;
    // Delivers from a thread other than the caller's. The join keeps the report buffer alive until
    // every handler has returned, and the returned count is final.
    std::thread library([&] {
        for (const Registered& handler : matching) handler.handler(handler.context, 0, report);
    });
    library.join();
    return static_cast<std::int32_t>(matching.size());
}

}  // extern "C"

// Every operation has exactly the type the table gives it.
#define OVERTA_SAME_TYPE(ordinal, name, result, parameters) \
    static_assert(std::is_same_v<decltype(&::name), result(OVERTA_DLL_CALL*) parameters>, #name);
// Expands the check once for each entry of the table, so a signature that differs from its entry
// stops the build, with the function's name as the message.
OVERTA_HIDBRIDGE_ORDINALS(OVERTA_SAME_TYPE)
#undef OVERTA_SAME_TYPE
