// The maker's device library on Windows, by ordinal: the table against the
// ordinals as the library documents them, every operation reaching the
// library's own function with its arguments and bringing its result back,
// callbacks in the library's convention (a report handler on a thread of
// the library), removal told once per handle, and every kind of broken
// library refused whole with one line.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "device/DllBridge.h"
#include "device/HidBridgeOrdinals.h"
#include "platform/Paths.h"
#include "platform/win32/SystemError.h"
#include "platform/win32/WideText.h"
#include "tests/support/TestFolder.h"

#ifndef OVERTA_RECORDING_LIBRARY
#error "OVERTA_RECORDING_LIBRARY, OVERTA_LACKING_ONE, OVERTA_LACKING_TWO and OVERTA_OTHER_ARCHITECTURE must name the libraries"
#endif

namespace overta::device {
namespace {

using ::testing::ElementsAre;

// A library's full Windows path from the build's name for it.
std::string FullPath(const char* path) {
    // The buffer starts zeroed and is MAX_PATH wide; a relative name is resolved against the
    // current directory, so a build's relative library name becomes the full path DllBridge::Load
    // insists on.
    wchar_t full[MAX_PATH] = {};
    ::GetFullPathNameW(platform::Widen(path).c_str(), MAX_PATH, full, nullptr);
    return platform::Narrow(full);
}

// The operations and their ordinals as the library's documentation lists
// them, written out here apart from the table.
const std::pair<unsigned, std::string> kDocumentedOrdinals[] = {
    {103, "EnumerateHidDevices"},  {61, "EnumerateKnownHidDevicesEx"}, {2, "EnumerateKnownHidDevices"},
    {3, "OpenHIDDevice"},          {4, "CloseHIDDevice"},              {160, "GetDevType"},
    {60, "RegisterReportHandler"}, {59, "UnregisterReportHandler"},    {25, "GetDevModelName"},
    {26, "GetDevTypeName"},        {27, "GetDevVersionName"},          {124, "GetDevModelNameEx"},
    {205, "GetDevString"},         {63, "GetDevInterfaceInfo"},        {202, "GetDevFirmwareInfo"},
    {123, "DevVerifyFirmware"},    {182, "SetDevModeFlag"},            {65, "DevIAPQuerySupport"},
    {70, "DevIAPQueryVersion"},    {69, "DevIAPQueryLoaderReady"},     {66, "DevIAPEraseFlash"},
    {67, "DevIAPInvalidAppInfo"},  {163, "DevIAPSetLockKey"},          {71, "DevIAPWriteBlock"},
    {72, "DevIAPCheckBinaryCRC"},  {206, "DevIAPCheckBinaryCRCEx"},    {68, "DevMCUReset"},
    {31, "SetDevReportMode"},      {40, "ResetDevFirmware"},           {76, "DevResetAutoCalibration"},
    {129, "DevResetDAC"},          {149, "DevWriteUpdateRecord"},      {122, "DevGetBarcodeInfo"},
    {136, "DevSaveBarcodeInfo"},   {6, "DevReadParameter"},            {7, "DevWriteParameter"},
    {101, "DevReadTableWord"},     {102, "DevWriteTableWord"},         {177, "KV8350SetWorkingMode"},
    {178, "KV8350ReadRegister"},   {179, "KV8350WriteRegister"},       {180, "KV8350ReadSection"},
    {181, "KV8350WriteSection"},   {184, "KV8350TriggerScan"},         {185, "KV8350SetFrequency"},
    {191, "KV8350SoftRestart"},    {203, "KV8350RunCalibration4"},     {135, "KV8350SelectFreqIndex"},
    {193, "KV8350RequestRawData"}, {204, "KV8350SetAutoFrequency"},
};

TEST(HidBridgeOrdinalsTest, TheTableHasEveryOperationAtItsDocumentedOrdinal) {
    std::vector<std::pair<unsigned, std::string>> table;
// Each entry of the ordinal table expands to one push of its ordinal and stringified name; the
// result type and parameter list are ignored here.
#define OVERTA_ENTRY(ordinal, name, result, parameters) table.emplace_back(ordinal, #name);
    OVERTA_HIDBRIDGE_ORDINALS(OVERTA_ENTRY)
#undef OVERTA_ENTRY
    std::vector<std::pair<unsigned, std::string>> documented(std::begin(kDocumentedOrdinals),
                                                             std::end(kDocumentedOrdinals));
    // Pairs sort by ordinal first, so both lists end in the same order whatever order they were
    // written in; a duplicate, a wrong ordinal or a missing name in either shows as a mismatch of
    // the whole vector.
    std::sort(table.begin(), table.end());
    std::sort(documented.begin(), documented.end());
    EXPECT_EQ(table, documented);
}

// The tests' library's log: one line per call, "Name argument...".
std::vector<std::string> Calls() {
    // GetModuleHandleW only finds a module already loaded, so this needs the recording library to
    // be in the process already, as SetUp's DllBridge::Load makes it; it takes no reference of its
    // own.
    const HMODULE library = ::GetModuleHandleW(platform::Widen(FullPath(OVERTA_RECORDING_LIBRARY)).c_str());
    const auto calls = reinterpret_cast<std::int32_t (*)(char*, std::int32_t)>(
        reinterpret_cast<void*>(::GetProcAddress(library, "OvertaTestCalls")));
    // The first call, with a null buffer and size 0, gives the log's length; one more byte leaves
    // room for the terminator the second call writes.
    std::string text(static_cast<std::size_t>(calls(nullptr, 0)) + 1, '\0');
    calls(text.data(), static_cast<std::int32_t>(text.size()));
    std::vector<std::string> lines;
    // Building the stream from c_str() stops at the first NUL, so the spare terminator byte does
    // not turn into an empty last line.
    std::istringstream in(text.c_str());
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

std::int32_t SendReport(std::uint8_t code1, std::uint8_t code2) {
    // The library's test hook hands it a report with these two codes; the tests expect 1 while a
    // handler is registered for them and 0 once none is.
    const HMODULE library = ::GetModuleHandleW(platform::Widen(FullPath(OVERTA_RECORDING_LIBRARY)).c_str());
    const auto send = reinterpret_cast<std::int32_t (*)(std::uint8_t, std::uint8_t)>(
        reinterpret_cast<void*>(::GetProcAddress(library, "OvertaTestSendReport")));
    return send(code1, code2);
}

// Every test loads its own bridge; start_ marks how long the library's log already was, so
// NewCalls sees only the calls this test caused.
class DllBridgeTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        bridge_ = DllBridge::Load(FullPath(OVERTA_RECORDING_LIBRARY), &error);
        ASSERT_NE(bridge_, nullptr) << error;
        start_ = Calls().size();
    }
    // The calls since the test began.
    std::vector<std::string> NewCalls() const {
        const std::vector<std::string> all = Calls();
        return std::vector<std::string>(all.begin() + static_cast<std::ptrdiff_t>(start_), all.end());
    }
    // The record's path is 31 characters long.
    HidHandle Open(std::uint32_t device) {
        HidDeviceRecord record;
        record.SetPath("\\\\?\\hid#vid_1234&pid_5678&col01");
        record.number1 = device;
        record.number2 = 77;
        record.word1 = 5;
        record.word2 = 6;
        // The library logs the device number, number2, word1, word2 and the path's length, so
        // Open(2) logs "OpenHIDDevice 2 77 5 6 31", and the device number then leads every later
        // line for that handle.
        return bridge_->OpenHIDDevice(record);
    }

    std::unique_ptr<DllBridge> bridge_;
    std::size_t start_ = 0;
};

TEST_F(DllBridgeTest, EveryOperationReachesTheLibrarysFunctionAndBringsItsResultBack) {
    HidBridge& b = *bridge_;
    const HidHandle h = Open(2);
    ASSERT_NE(h, nullptr);
    HidDeviceRecord record;
    record.number1 = 9;
    // 0x1234 reaches the log as 4660 in "GetDevType 2 9 4660": the library logs the record's
    // number1 and word2 in decimal.
    record.word2 = 0x1234;
    char text[kDevTextBufferSize] = {};
    std::uint8_t bytes[64] = {};
    std::uint8_t b1 = 0, b2 = 0, b3 = 0, b4 = 0, b5 = 0, b6 = 0, b7 = 0;
    std::uint16_t word = 0;
    std::uint8_t data[kIapBlockDataBytes] = {};
    // The first and last bytes of each buffer are marked so the log shows the whole block was
    // passed: 0xA0 and 0xAF appear as "160 175" on the DevIAPWriteBlock line.
    data[0] = 0xA0;
    data[kIapBlockDataBytes - 1] = 0xAF;
    std::uint8_t updateRecord[kUpdateRecordBytes] = {};
    updateRecord[0] = 1;
    updateRecord[kUpdateRecordBytes - 1] = 52;

    // Each result is the library's own answer (mostly its ordinal), so a
    // call that reached another function shows in its result too.
    EXPECT_EQ(b.GetDevType(h, record), 10);
    EXPECT_EQ(b.GetDevModelName(h, text), 25);
    EXPECT_STREQ(text, "KVC6810");
    EXPECT_EQ(b.GetDevTypeName(h, text), 26);
    EXPECT_STREQ(text, "6810");
    EXPECT_EQ(b.GetDevVersionName(h, text), 27);
    EXPECT_STREQ(text, "V1.05");
    EXPECT_EQ(b.GetDevModelNameEx(h, text, 1), 124);
    EXPECT_STREQ(text, "KVC6810-EX");
    EXPECT_EQ(b.GetDevString(h, 8, text), 205);
    EXPECT_STREQ(text, "string 8");
    EXPECT_EQ(b.GetDevInterfaceInfo(h, bytes), 63);
    EXPECT_EQ(bytes[10], kInterfaceUsb);
    EXPECT_EQ(b.GetDevFirmwareInfo(h, &b1, &b2, &b3, &b4, &b5, &b6, &b7), 202);
    EXPECT_EQ((std::vector<int>{b1, b2, b3, b4, b5, b6, b7}), (std::vector<int>{0x71, 0x72, 0x73, 0x74, 0x75, 0x76, 0x77}));
    EXPECT_EQ(b.DevVerifyFirmware(h, bytes, 15), 123);
    // The library fills the buffer up to the given length, so with 15 its last byte, index 14,
    // holds 14.
    EXPECT_EQ(bytes[14], 14);
    std::uint8_t flag = 4;
    EXPECT_EQ(b.SetDevModeFlag(h, &flag), 182);
    // The flag goes in as 4, which the log records, and the library writes back 5, so the pointer
    // is read before the call and written by it.
    EXPECT_EQ(flag, 5);
    EXPECT_EQ(b.DevIAPQuerySupport(h), 65);
    EXPECT_EQ(b.DevIAPQueryVersion(h, &b1, &b2), 70);
    EXPECT_EQ(std::make_pair(b1, b2), std::make_pair(std::uint8_t{3}, std::uint8_t{14}));
    EXPECT_EQ(b.DevIAPQueryLoaderReady(h), 69);
    EXPECT_EQ(b.DevIAPEraseFlash(h), 66);
    EXPECT_EQ(b.DevIAPInvalidAppInfo(h), 67);
    EXPECT_EQ(b.DevIAPSetLockKey(h, "K3y", 3), 163);
    EXPECT_EQ(b.DevIAPWriteBlock(h, 2, 3, 32, 90, data), 71);
    EXPECT_EQ(b.DevIAPCheckBinaryCRC(h, 0x8000, 0xBEEF), 72);
    EXPECT_EQ(b.DevIAPCheckBinaryCRCEx(h, 0x12345678, 0xCAFE), 206);
    EXPECT_EQ(b.DevMCUReset(h), 68);
    EXPECT_EQ(b.SetDevReportMode(h, 2), 31);
    EXPECT_EQ(b.ResetDevFirmware(h), 40);
    EXPECT_EQ(b.DevResetAutoCalibration(h), 76);
    EXPECT_EQ(b.DevResetDAC(h), 129);
    EXPECT_EQ(b.DevWriteUpdateRecord(h, updateRecord), 149);
    EXPECT_EQ(b.DevGetBarcodeInfo(h, bytes, 64), 122);
    EXPECT_EQ(bytes[63], 'B');
    EXPECT_EQ(b.DevSaveBarcodeInfo(h, bytes, 60), 136);
    EXPECT_EQ(b.DevReadParameter(h, 17, &word), 6);
    EXPECT_EQ(word, 0x1011);
    EXPECT_EQ(b.DevWriteParameter(h, 18, 0xFFFE), 7);
    EXPECT_EQ(b.DevReadTableWord(h, 12, 3, &word), 101);
    // The library answers table 12, index 3 with 12 × 1000 + 3, so a swapped pair of arguments
    // would give 3012 instead.
    EXPECT_EQ(word, 12003);
    EXPECT_EQ(b.DevWriteTableWord(h, 122, 4, 500), 102);
    EXPECT_EQ(b.KV8350SetWorkingMode(h, 0x0102), 177);
    EXPECT_EQ(b.KV8350ReadRegister(h, 1, 0x0300, 4, bytes), 178);
    EXPECT_EQ(bytes[3], 0xA5);
    EXPECT_EQ(b.KV8350WriteRegister(h, 2, 0x0301, 1, data), 179);
    // ReadSection answers with the length it read, 48, not with its ordinal, and fills up to that
    // length, so bytes[47] holds the section number 2.
    EXPECT_EQ(b.KV8350ReadSection(h, 2, 16, 48, bytes), 48);
    EXPECT_EQ(bytes[47], 2);
    EXPECT_EQ(b.KV8350WriteSection(h, 2, 0, 32, data, 1), 181);
    EXPECT_EQ(b.KV8350TriggerScan(h, 7, 8), 184);
    EXPECT_EQ(b.KV8350SetFrequency(h, 9, &flag), 185);
    EXPECT_EQ(flag, 0x5A);
    EXPECT_EQ(b.KV8350SoftRestart(h, 0x8000), 191);
    EXPECT_EQ(b.KV8350RunCalibration4(h, 3), 203);
    EXPECT_EQ(b.KV8350SelectFreqIndex(h, bytes, 6), 135);
    EXPECT_EQ(bytes[63], 6);
    EXPECT_EQ(b.KV8350RequestRawData(h, 2), 193);
    EXPECT_EQ(b.KV8350SetAutoFrequency(h, 1), 204);
    EXPECT_EQ(b.CloseHIDDevice(h), 4);

    // ElementsAre needs every call exactly once and in order, so a skipped or repeated forward
    // fails here even where the result above matched; "DevIAPSetLockKey 2 75 3" logs the key's
    // first character, 'K', and its length.
    EXPECT_THAT(NewCalls(),
                ElementsAre("OpenHIDDevice 2 77 5 6 31", "GetDevType 2 9 4660", "GetDevModelName 2",
                            "GetDevTypeName 2", "GetDevVersionName 2", "GetDevModelNameEx 2 1", "GetDevString 2 8",
                            "GetDevInterfaceInfo 2", "GetDevFirmwareInfo 2", "DevVerifyFirmware 2 15",
                            "SetDevModeFlag 2 4", "DevIAPQuerySupport 2", "DevIAPQueryVersion 2",
                            "DevIAPQueryLoaderReady 2", "DevIAPEraseFlash 2", "DevIAPInvalidAppInfo 2",
                            "DevIAPSetLockKey 2 75 3", "DevIAPWriteBlock 2 2 3 32 90 160 175",
                            "DevIAPCheckBinaryCRC 2 32768 48879", "DevIAPCheckBinaryCRCEx 2 305419896 51966",
                            "DevMCUReset 2", "SetDevReportMode 2 2", "ResetDevFirmware 2",
                            "DevResetAutoCalibration 2", "DevResetDAC 2", "DevWriteUpdateRecord 2 1 52",
                            "DevGetBarcodeInfo 2 64", "DevSaveBarcodeInfo 2 66 60", "DevReadParameter 2 17",
                            "DevWriteParameter 2 18 65534", "DevReadTableWord 2 12 3",
                            "DevWriteTableWord 2 122 4 500", "KV8350SetWorkingMode 2 258",
                            "KV8350ReadRegister 2 1 768 4", "KV8350WriteRegister 2 2 769 1 160",
                            "KV8350ReadSection 2 2 16 48", "KV8350WriteSection 2 2 0 32 160 1",
                            "KV8350TriggerScan 2 7 8", "KV8350SetFrequency 2 9", "KV8350SoftRestart 2 32768",
                            "KV8350RunCalibration4 2 3", "KV8350SelectFreqIndex 2 6", "KV8350RequestRawData 2 2",
                            "KV8350SetAutoFrequency 2 1", "CloseHIDDevice 2"));
}

// An enumeration callback of the caller's, counting what it was offered
// and taking the device whose path ends as asked.
struct Offers {
    // Every path offered, with the other values in decimal, in the order the library offered them;
    // take is the path ending to accept.
    std::vector<std::string> seen;
    std::string take;
};

int Offered(void* context, const char* path, const char* text, std::uint32_t value1, std::uint32_t value2) {
    auto* offers = static_cast<Offers*>(context);
    offers->seen.push_back(std::string(path) + " " + text + " " + std::to_string(value1) + " " +
                           std::to_string(value2));
    // Answering 1 takes the device, which the enumerations treat as the end of the offers.
    return std::string(path).ends_with(offers->take) ? 1 : 0;
}

int OfferedKnown(void* context, const char* path, const char* text, std::uint32_t value1, std::uint32_t value2,
                 std::uint16_t word1, std::uint16_t word2) {
    auto* offers = static_cast<Offers*>(context);
    offers->seen.push_back(std::string(path) + " " + text + " " + std::to_string(value1) + " " +
                           std::to_string(value2) + " " + std::to_string(word1) + " " + std::to_string(word2));
    return std::string(path).ends_with(offers->take) ? 1 : 0;
}

TEST_F(DllBridgeTest, EnumerationsReachTheCallersCallbackWithEverythingTheLibraryGives) {
    Offers offers{{}, "col02"};
    // The result counts the devices offered: here both, since only the second, col02, is taken;
    // 4660 and 22136 in the lines are the vendor and product ids in decimal.
    EXPECT_EQ(bridge_->EnumerateHidDevices(0x1234, 0x5678, &offers, &Offered), 2);
    EXPECT_THAT(offers.seen, ElementsAre("\\\\?\\hid#vid_1234&pid_5678&col01 oVerta test 4660 22136",
                                         "\\\\?\\hid#vid_1234&pid_5678&col02 oVerta test 4660 22136"));
    // Taking the first device stops the enumeration there.
    Offers first{{}, "col01"};
    EXPECT_EQ(bridge_->EnumerateHidDevices(0x1234, 0x5678, &first, &Offered), 1);
    EXPECT_EQ(first.seen.size(), 1u);

    Offers known{{}, "none"};
    EXPECT_EQ(bridge_->EnumerateKnownHidDevicesEx(&known, &OfferedKnown), 2);
    // Each known device arrives with both numbers and both words.
    EXPECT_THAT(known.seen, ElementsAre("known-1 known 11 21 31 41", "known-2 known 12 22 32 42"));
    Offers plain{{}, "none"};
    // The plain form offers only the first known device and gives no words to the callback.
    EXPECT_EQ(bridge_->EnumerateKnownHidDevices(&plain, &Offered), 1);
    EXPECT_THAT(plain.seen, ElementsAre("known-1 known 11 21"));
}

// count and thread are atomic because the library's own thread writes them while the test thread
// reads; last and length are plain and are read only after SendReport has returned.
struct Reports {
    std::atomic<int> count{0};
    std::atomic<DWORD> thread{0};
    std::uint8_t last[kHidReportBytes] = {};
    std::size_t length = 0;
};

// Copies a full report whatever the length, and records the length separately so the test can
// check what the library passed; the second argument is not used.
void OnReport(void* context, std::uintptr_t, const std::uint8_t* report, std::size_t length) {
    auto* reports = static_cast<Reports*>(context);
    std::memcpy(reports->last, report, kHidReportBytes);
    reports->length = length;
    reports->thread = ::GetCurrentThreadId();
    ++reports->count;
}

TEST_F(DllBridgeTest, ReportsReachTheCallersHandlerFromTheLibrarysThreadUntilTheRegistrationEnds) {
    const HidHandle h = Open(1);
    Reports reports;
    // A registration of 0 means refusal, so any nonzero value is the token UnregisterReportHandler
    // later needs.
    const ReportRegistration registration = bridge_->RegisterReportHandler(h, 0x21, 0xFF, &reports, &OnReport);
    ASSERT_NE(registration, 0u);
    EXPECT_EQ(SendReport(0x21, 0x07), 1);
    EXPECT_EQ(reports.count, 1);
    EXPECT_EQ(reports.length, kHidReportBytes);
    // The library puts the two codes of the report at bytes 2 and 3 and 0x3F in the last byte, so
    // these show the whole report reached the handler unchanged.
    EXPECT_EQ(reports.last[2], 0x21);
    EXPECT_EQ(reports.last[3], 0x07);
    EXPECT_EQ(reports.last[kHidReportBytes - 1], 0x3F);
    // The handler ran on a thread of the library, not on the one that called SendReport.
    EXPECT_NE(reports.thread, ::GetCurrentThreadId());

    EXPECT_NE(bridge_->UnregisterReportHandler(h, registration), 0);
    // After unregistering no handler takes the report: the hook answers 0 and the count stays at
    // 1.
    EXPECT_EQ(SendReport(0x21, 0x07), 0);
    EXPECT_EQ(reports.count, 1);

    // Closing the handle ends its registrations too.
    Reports more;
    ASSERT_NE(bridge_->RegisterReportHandler(h, 0x22, 0x01, &more, &OnReport), 0u);
    bridge_->CloseHIDDevice(h);
    EXPECT_EQ(SendReport(0x22, 0x01), 0);
    EXPECT_EQ(more.count, 0);
}

TEST_F(DllBridgeTest, ARemovedDeviceIsToldOncePerOpenHandle) {
    std::vector<HidHandle> told;
    bridge_->SetRemovalListener([&told](HidHandle handle) { told.push_back(handle); });
    const HidHandle one = Open(1);
    const HidHandle two = Open(2);
    // Only the first notice for an open handle reaches the listener: the repeat, a handle never
    // opened and a handle already closed are all dropped.
    bridge_->DeviceRemoved(one);
    bridge_->DeviceRemoved(one);  // the interface's notice after the handle's
    bridge_->DeviceRemoved(reinterpret_cast<HidHandle>(std::uintptr_t{0x1234}));
    bridge_->CloseHIDDevice(two);
    bridge_->DeviceRemoved(two);
    EXPECT_THAT(told, ElementsAre(one));
    // Opened again, the same device can go away again.
    bridge_->CloseHIDDevice(one);
    // A new handle after the close is watched afresh, so its removal is told even though the same
    // device was removed before.
    const HidHandle again = Open(1);
    bridge_->DeviceRemoved(again);
    EXPECT_THAT(told, ElementsAre(one, again));
    bridge_->CloseHIDDevice(again);
}

TEST_F(DllBridgeTest, HandlesStillOpenAreClosedWithTheBridge) {
    ASSERT_NE(Open(3), nullptr);
    // Destroying the bridge with a handle still open makes it call the library's close for it,
    // which the log shows as the only call after the open.
    bridge_.reset();
    EXPECT_THAT(NewCalls(), ElementsAre("OpenHIDDevice 3 77 5 6 31", "CloseHIDDevice 3"));
}

TEST(DllBridgeLoadTest, ABrokenLibraryIsRefusedWholeWithOneLine) {
    const overta::testing::ScopedTestFolder folder("overta-broken-hidbridge");
    const std::string text = platform::Utf8FromPath(folder.Path()) + "\\HidBridge.dll";
    // The text starts with "MZ", the mark of a Windows executable, so loading gets as far as the
    // format check and fails with ERROR_BAD_EXE_FORMAT rather than as a missing module.
    std::ofstream(platform::PathFromUtf8(text), std::ios::binary) << "MZ but not a library\r\n";
    // The folder "none" is never made, so this path names nothing and gives ERROR_MOD_NOT_FOUND.
    const std::string missing = platform::Utf8FromPath(folder.Path()) + "\\none\\HidBridge.dll";
    const std::string lackingOne = FullPath(OVERTA_LACKING_ONE);
    const std::string lackingTwo = FullPath(OVERTA_LACKING_TWO);
    const std::string otherArchitecture = FullPath(OVERTA_OTHER_ARCHITECTURE);
    const struct {
        const char* what;
        std::string path;
        std::string line;
    } cases[] = {
        {"missing", missing,
         "device library " + missing + ": cannot be loaded: " +
             platform::SystemErrorText(ERROR_MOD_NOT_FOUND, "HidBridge.dll")},
        {"not a library", text,
         "device library " + text + ": cannot be loaded: " +
             platform::SystemErrorText(ERROR_BAD_EXE_FORMAT, "HidBridge.dll")},
        {"other architecture", otherArchitecture,
         "device library " + otherArchitecture + ": cannot be loaded: " +
             platform::SystemErrorText(ERROR_BAD_EXE_FORMAT, "overta_other_architecture.dll")},
        {"one ordinal missing", lackingOne, "device library " + lackingOne + ": lacks ordinal 71 (DevIAPWriteBlock)"},
        {"two ordinals missing", lackingTwo,
         "device library " + lackingTwo +
             ": lacks ordinal 2 (EnumerateKnownHidDevices), ordinal 206 (DevIAPCheckBinaryCRCEx)"},
        {"a name, not a full path", "HidBridge.dll",
         "device library HidBridge.dll: cannot be loaded: not a full path; only a library named by its full path "
         "is loaded"},
    };
    // Each case must fail with exactly its line: no bridge, the exact text, and no newline
    // anywhere in it.
    for (const auto& c : cases) {
        std::string error;
        EXPECT_EQ(DllBridge::Load(c.path, &error), nullptr) << c.what;
        EXPECT_EQ(error, c.line) << c.what;
        // With two ordinals missing the line still names both, joined by ", " in ascending ordinal
        // order, instead of breaking into one line per ordinal.
        EXPECT_EQ(error.find('\n'), std::string::npos) << c.what;
    }
    // A refused library is not kept loaded.
    EXPECT_EQ(::GetModuleHandleW(platform::Widen(lackingOne).c_str()), nullptr);
}

TEST(DllBridgeLoadTest, TheLibraryIsTakenFromTheProgramsOwnFolder) {
    // The build puts a HidBridge.dll of the tests' beside this program.
    std::string error;
    // LoadBesideProgram takes HidBridge.dll from the program's own folder, so no full path is
    // given here.
    const auto bridge = DllBridge::LoadBesideProgram(&error);
    ASSERT_NE(bridge, nullptr) << error;
    HidDeviceRecord record;
    // The recording library's devices are picked by number1, so device 1 must give a handle.
    record.number1 = 1;
    const HidHandle handle = bridge->OpenHIDDevice(record);
    EXPECT_NE(handle, nullptr);
    bridge->CloseHIDDevice(handle);
}

}  // namespace
}  // namespace overta::device
