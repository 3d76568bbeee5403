/*
 * Implements the device interface on top of a shared library loaded at run time, turning each C++
 * call into the matching C function of that library. Load resolves every function named in the
 * OVERTA_HIDBRIDGE_FUNCTIONS list into a table of typed pointers, then builds the bridge, whose
 * constructor installs the library's removal handler. Each method converts the handle and record
 * to their C forms and forwards the call. Handles that open successfully are recorded in a
 * mutex-guarded set, so the destructor can first detach the removal handler and then close
 * whatever the caller left open.
 */
#include "device/LibraryBridge.h"

#include <cstddef>
#include <cstring>
#include <iterator>
#include <type_traits>

#include <overta/hidbridge.h>

#include "platform/LoadableModule.h"

namespace overta::device {

// One pointer per function of the interface, typed by its declaration in the
// header, so a signature can only ever be written once.
struct LibraryBridge::Functions {
// decltype of the C function's address yields its exact pointer type, so each field gets the
// signature from the header with no second copy that could drift.
#define OVERTA_FUNCTION_POINTER(name) decltype(&::name) name = nullptr;
    // The list expands here in the same order as the name table and the assignments in Load, and
    // Load depends on that shared order.
    OVERTA_HIDBRIDGE_FUNCTIONS(OVERTA_FUNCTION_POINTER)
#undef OVERTA_FUNCTION_POINTER
};

namespace {

// These checks fail the build if the C header and this side's constants ever disagree on a record
// layout or buffer size, because buffers are passed through without copying or resizing.
static_assert(sizeof(OvertaHidDeviceRecord) == kHidDeviceRecordBytes);
static_assert(OVERTA_HIDBRIDGE_PATH_BYTES == kHidPathBytes);
static_assert(offsetof(OvertaHidDeviceRecord, number1) == kHidRecordNumber1At);
static_assert(offsetof(OvertaHidDeviceRecord, number2) == kHidRecordNumber2At);
static_assert(offsetof(OvertaHidDeviceRecord, word1) == kHidRecordWord1At);
static_assert(offsetof(OvertaHidDeviceRecord, word2) == kHidRecordWord2At);
static_assert(OVERTA_HIDBRIDGE_REPORT_BYTES == kHidReportBytes);
static_assert(OVERTA_HIDBRIDGE_TEXT_BYTES == kDevTextBufferSize);
static_assert(OVERTA_HIDBRIDGE_INTERFACE_INFO_BYTES == kInterfaceInfoBytes);
static_assert(OVERTA_HIDBRIDGE_IAP_BLOCK_BYTES == kIapBlockDataBytes);
static_assert(OVERTA_HIDBRIDGE_UPDATE_RECORD_BYTES == kUpdateRecordBytes);
static_assert(OVERTA_HIDBRIDGE_FREQ_REPLY_BYTES == kFreqIndexReplyBytes);
// The callbacks go to the library unchanged.
static_assert(std::is_same_v<EnumerateCallback, OvertaEnumerateCallback>);
static_assert(std::is_same_v<EnumerateKnownCallback, OvertaEnumerateKnownCallback>);
static_assert(std::is_same_v<ReportHandler, OvertaReportHandler>);
// Registration ids returned by the library go back to the caller as they are, and the caller's ids
// go back to the library, with no mapping table in between.
static_assert(std::is_same_v<ReportRegistration, OvertaReportRegistration>);

// A HidHandle is the library's own pointer reinterpreted, so the value the caller holds, the value
// stored in open_, and the value OnRemoved reports are all the same number.
OvertaHidHandle ToC(HidHandle handle) { return reinterpret_cast<OvertaHidHandle>(handle); }
HidHandle FromC(OvertaHidHandle handle) { return reinterpret_cast<HidHandle>(handle); }

// Copies the full fixed-size path array, including any bytes after the terminator, then assigns
// the four numeric fields one by one.
OvertaHidDeviceRecord ToC(const HidDeviceRecord& record) {
    OvertaHidDeviceRecord out;
    std::memcpy(out.path, record.path, sizeof out.path);
    out.number1 = record.number1;
    out.number2 = record.number2;
    out.word1 = record.word1;
    out.word2 = record.word2;
    return out;
}

}  // namespace

// The name table and the assignment loop below both expand the same function list, so the i-th
// resolved entry always lands in the i-th pointer field.
std::unique_ptr<LibraryBridge> LibraryBridge::Load(const std::string& path, std::string* error) {
#define OVERTA_NAME(name) #name,
    // Stringizing each list entry gives the exact symbol name that LoadModule looks up.
    static constexpr const char* kNames[] = {OVERTA_HIDBRIDGE_FUNCTIONS(OVERTA_NAME)};
#undef OVERTA_NAME
    // Holds one zero-filled slot per name, which LoadModule fills by position.
    void* entries[std::size(kNames)] = {};
    // A failure here covers a version mismatch or any missing function; error already holds the
    // single line the header describes, and nothing is built.
    if (!platform::LoadModule(path, "device library", OVERTA_HIDBRIDGE_INTERFACE_VERSION, kNames, entries, error,
                              "these tools need"))
        return nullptr;
    auto functions = std::make_unique<Functions>();
    std::size_t at = 0;
// Advancing at after each assignment walks entries in list order; a reordered list still matches
// because kNames is expanded from the same list.
#define OVERTA_ASSIGN(name) functions->name = reinterpret_cast<decltype(functions->name)>(entries[at++]);
    OVERTA_HIDBRIDGE_FUNCTIONS(OVERTA_ASSIGN)
#undef OVERTA_ASSIGN
    return std::unique_ptr<LibraryBridge>(new LibraryBridge(std::move(functions)));
}

// f_ and removal_ are initialised before this body runs, so a removal that the library reports at
// once already finds a ready slot.
LibraryBridge::LibraryBridge(std::unique_ptr<const Functions> functions) : f_(std::move(functions)) {
    f_->SetRemovalHandler(this, &LibraryBridge::OnRemoved);
}

LibraryBridge::~LibraryBridge() {
    // After this returns the library calls the handler no more.
    f_->SetRemovalHandler(nullptr, nullptr);
    // Swapping under the lock empties open_ and leaves the library close calls outside mutex_. The
    // handler was cleared first, so these closes cannot reach a listener during teardown.
    std::set<HidHandle> open;
    {
        std::lock_guard lock(mutex_);
        open.swap(open_);
    }
    for (HidHandle handle : open) f_->CloseHIDDevice(ToC(handle));
}

// context is the this pointer registered in the constructor. open_ is left unchanged, so a removed
// handle stays tracked until the caller closes it.
void LibraryBridge::OnRemoved(void* context, ::OvertaHidDevice* handle) {
    static_cast<LibraryBridge*>(context)->removal_.Call(FromC(handle));
}

void LibraryBridge::SetRemovalListener(RemovalListener listener) { removal_.Replace(std::move(listener)); }

// ---- discovery ----

int LibraryBridge::EnumerateHidDevices(std::uint16_t vendorId, std::uint16_t productId, void* context,
                                       EnumerateCallback callback) {
    // The caller's callback and context go to the library unchanged, so the callback runs wherever
    // the library runs it.
    return f_->EnumerateHidDevices(vendorId, productId, context, callback);
}

int LibraryBridge::EnumerateKnownHidDevicesEx(void* context, EnumerateKnownCallback callback) {
    return f_->EnumerateKnownHidDevicesEx(context, callback);
}

int LibraryBridge::EnumerateKnownHidDevices(void* context, EnumerateCallback callback) {
    return f_->EnumerateKnownHidDevices(context, callback);
}

HidHandle LibraryBridge::OpenHIDDevice(HidDeviceRecord record) {
    // A null handle means the open failed. Only non-null handles are tracked, so the destructor
    // never closes a null handle.
    const HidHandle handle = FromC(f_->OpenHIDDevice(ToC(record)));
    if (handle != nullptr) {
        std::lock_guard lock(mutex_);
        open_.insert(handle);
    }
    return handle;
}

// Erasing first means the destructor will not close this handle a second time. Erasing an
// untracked handle does nothing, and the call is forwarded either way.
int LibraryBridge::CloseHIDDevice(HidHandle handle) {
    {
        std::lock_guard lock(mutex_);
        open_.erase(handle);
    }
    return f_->CloseHIDDevice(ToC(handle));
}

int LibraryBridge::GetDevType(HidHandle handle, HidDeviceRecord record) {
    // The record goes to the library as a converted copy, by value.
    return f_->GetDevType(ToC(handle), ToC(record));
}

ReportRegistration LibraryBridge::RegisterReportHandler(HidHandle handle, std::uint8_t code1, std::uint8_t code2,
                                                        void* context, ReportHandler handler) {
    return f_->RegisterReportHandler(ToC(handle), code1, code2, context, handler);
}

int LibraryBridge::UnregisterReportHandler(HidHandle handle, ReportRegistration registration) {
    return f_->UnregisterReportHandler(ToC(handle), registration);
}

// ---- identity ----

int LibraryBridge::GetDevModelName(HidHandle handle, char* buffer) { return f_->GetDevModelName(ToC(handle), buffer); }
// The text buffers are filled by the library, whose size for them equals kDevTextBufferSize, as
// checked above.
int LibraryBridge::GetDevTypeName(HidHandle handle, char* buffer) { return f_->GetDevTypeName(ToC(handle), buffer); }
int LibraryBridge::GetDevVersionName(HidHandle handle, char* buffer) {
    return f_->GetDevVersionName(ToC(handle), buffer);
}
int LibraryBridge::GetDevModelNameEx(HidHandle handle, char* buffer, int selector) {
    return f_->GetDevModelNameEx(ToC(handle), buffer, selector);
}
int LibraryBridge::GetDevString(HidHandle handle, int index, char* buffer) {
    return f_->GetDevString(ToC(handle), index, buffer);
}
// The library writes the interface record into a buffer whose C size matches kInterfaceInfoBytes.
int LibraryBridge::GetDevInterfaceInfo(HidHandle handle, std::uint8_t* record) {
    return f_->GetDevInterfaceInfo(ToC(handle), record);
}
int LibraryBridge::GetDevFirmwareInfo(HidHandle handle, std::uint8_t* b1, std::uint8_t* b2, std::uint8_t* b3,
                                      std::uint8_t* b4, std::uint8_t* b5, std::uint8_t* b6, std::uint8_t* b7) {
    return f_->GetDevFirmwareInfo(ToC(handle), b1, b2, b3, b4, b5, b6, b7);
}
int LibraryBridge::DevVerifyFirmware(HidHandle handle, std::uint8_t* buffer, int length) {
    return f_->DevVerifyFirmware(ToC(handle), buffer, length);
}
int LibraryBridge::SetDevModeFlag(HidHandle handle, std::uint8_t* flag) { return f_->SetDevModeFlag(ToC(handle), flag); }
int LibraryBridge::DevIAPQuerySupport(HidHandle handle) { return f_->DevIAPQuerySupport(ToC(handle)); }
int LibraryBridge::DevIAPQueryVersion(HidHandle handle, std::uint8_t* major, std::uint8_t* minor) {
    return f_->DevIAPQueryVersion(ToC(handle), major, minor);
}

// ---- loader ----

int LibraryBridge::DevIAPQueryLoaderReady(HidHandle handle) { return f_->DevIAPQueryLoaderReady(ToC(handle)); }
int LibraryBridge::DevIAPEraseFlash(HidHandle handle) { return f_->DevIAPEraseFlash(ToC(handle)); }
int LibraryBridge::DevIAPInvalidAppInfo(HidHandle handle) { return f_->DevIAPInvalidAppInfo(ToC(handle)); }
int LibraryBridge::DevIAPSetLockKey(HidHandle handle, const char* key, int length) {
    return f_->DevIAPSetLockKey(ToC(handle), key, length);
}
int LibraryBridge::DevIAPWriteBlock(HidHandle handle, std::uint8_t page, std::uint8_t block, std::uint8_t length,
                                    std::uint8_t checksum, const std::uint8_t* data) {
    // data is one loader block, whose size in the C interface equals kIapBlockDataBytes. Every
    // other argument passes through unchanged.
    return f_->DevIAPWriteBlock(ToC(handle), page, block, length, checksum, data);
}
int LibraryBridge::DevIAPCheckBinaryCRC(HidHandle handle, std::uint16_t codeLength, std::uint16_t crc) {
    return f_->DevIAPCheckBinaryCRC(ToC(handle), codeLength, crc);
}
int LibraryBridge::DevIAPCheckBinaryCRCEx(HidHandle handle, std::uint32_t value, std::uint16_t crc) {
    return f_->DevIAPCheckBinaryCRCEx(ToC(handle), value, crc);
}
int LibraryBridge::DevMCUReset(HidHandle handle) { return f_->DevMCUReset(ToC(handle)); }

// ---- maintenance ----

int LibraryBridge::SetDevReportMode(HidHandle handle, std::uint8_t mode) {
    return f_->SetDevReportMode(ToC(handle), mode);
}
int LibraryBridge::ResetDevFirmware(HidHandle handle) { return f_->ResetDevFirmware(ToC(handle)); }
int LibraryBridge::DevResetAutoCalibration(HidHandle handle) { return f_->DevResetAutoCalibration(ToC(handle)); }
int LibraryBridge::DevResetDAC(HidHandle handle) { return f_->DevResetDAC(ToC(handle)); }
int LibraryBridge::DevWriteUpdateRecord(HidHandle handle, const std::uint8_t* record) {
    // The update record's size in the C interface equals kUpdateRecordBytes, as asserted near the
    // top.
    return f_->DevWriteUpdateRecord(ToC(handle), record);
}
int LibraryBridge::DevGetBarcodeInfo(HidHandle handle, std::uint8_t* buffer, int length) {
    return f_->DevGetBarcodeInfo(ToC(handle), buffer, length);
}
int LibraryBridge::DevSaveBarcodeInfo(HidHandle handle, const std::uint8_t* buffer, int length) {
    return f_->DevSaveBarcodeInfo(ToC(handle), buffer, length);
}
int LibraryBridge::DevReadParameter(HidHandle handle, int index, std::uint16_t* word) {
    return f_->DevReadParameter(ToC(handle), index, word);
}
int LibraryBridge::DevWriteParameter(HidHandle handle, int index, std::uint16_t word) {
    return f_->DevWriteParameter(ToC(handle), index, word);
}
int LibraryBridge::DevReadTableWord(HidHandle handle, int table, int index, std::uint16_t* word) {
    return f_->DevReadTableWord(ToC(handle), table, index, word);
}
int LibraryBridge::DevWriteTableWord(HidHandle handle, int table, int index, std::uint16_t word) {
    return f_->DevWriteTableWord(ToC(handle), table, index, word);
}

// ---- analog front end ----

int LibraryBridge::KV8350SetWorkingMode(HidHandle handle, std::uint16_t mode) {
    return f_->KV8350SetWorkingMode(ToC(handle), mode);
}
int LibraryBridge::KV8350ReadRegister(HidHandle handle, std::uint8_t chip, std::uint16_t address,
                                      std::uint16_t length, std::uint8_t* buffer) {
    // The library fills length bytes of buffer from the register address on the given chip.
    // Nothing on this side checks the caller's buffer size.
    return f_->KV8350ReadRegister(ToC(handle), chip, address, length, buffer);
}
int LibraryBridge::KV8350WriteRegister(HidHandle handle, std::uint8_t chip, std::uint16_t address,
                                       std::uint16_t length, const std::uint8_t* data) {
    return f_->KV8350WriteRegister(ToC(handle), chip, address, length, data);
}
int LibraryBridge::KV8350ReadSection(HidHandle handle, std::uint8_t section, std::uint16_t offset,
                                     std::uint16_t length, std::uint8_t* buffer) {
    return f_->KV8350ReadSection(ToC(handle), section, offset, length, buffer);
}
int LibraryBridge::KV8350WriteSection(HidHandle handle, std::uint8_t section, std::uint16_t offset,
                                      std::uint16_t length, const std::uint8_t* data, int flag) {
    return f_->KV8350WriteSection(ToC(handle), section, offset, length, data, flag);
}
int LibraryBridge::KV8350TriggerScan(HidHandle handle, std::uint8_t selector1, std::uint8_t selector2) {
    return f_->KV8350TriggerScan(ToC(handle), selector1, selector2);
}
int LibraryBridge::KV8350SetFrequency(HidHandle handle, std::uint8_t code, std::uint8_t* status) {
    return f_->KV8350SetFrequency(ToC(handle), code, status);
}
int LibraryBridge::KV8350SoftRestart(HidHandle handle, std::uint16_t mode) {
    return f_->KV8350SoftRestart(ToC(handle), mode);
}
int LibraryBridge::KV8350RunCalibration4(HidHandle handle, int mode) {
    return f_->KV8350RunCalibration4(ToC(handle), mode);
}
// reply is written by the library, whose size for it equals kFreqIndexReplyBytes.
int LibraryBridge::KV8350SelectFreqIndex(HidHandle handle, std::uint8_t* reply, int index) {
    return f_->KV8350SelectFreqIndex(ToC(handle), reply, index);
}
int LibraryBridge::KV8350RequestRawData(HidHandle handle, int kind) {
    return f_->KV8350RequestRawData(ToC(handle), kind);
}
int LibraryBridge::KV8350SetAutoFrequency(HidHandle handle, int on) {
    // on is forwarded as an int without being normalised to 0 or 1.
    return f_->KV8350SetAutoFrequency(ToC(handle), on);
}

}  // namespace overta::device
