/*
 * Puts the device library's ordinal-resolved functions behind the HidBridge interface. Load
 * resolves every table entry into a Functions block or refuses the whole library; each operation
 * then reinterprets the handle and calls straight through. One mutex guards the open handles, the
 * handles whose removal was already told, and the report forwarders keyed by registration;
 * OpenHIDDevice, CloseHIDDevice and the report calls keep these in step, and DeviceRemoved reads
 * them when the change window reports a device gone.
 */
#include "device/DllBridge.h"

#include <cstddef>

#include "device/HidBridgeOrdinals.h"
#include "platform/DynamicLibrary.h"
#include "platform/ProgramFolder.h"
#include "platform/win32/LibraryOrdinal.h"

namespace overta::device {

// One pointer per operation, typed by its line in the table, so an ordinal
// or a signature is only ever written there.
struct DllBridge::Functions {
// Each table line becomes one pointer member named after its operation, with that line's result
// and parameters in the library's calling convention; all stay null until Load fills them.
#define OVERTA_DLL_POINTER(ordinal, name, result, parameters) result(OVERTA_DLL_CALL* name) parameters = nullptr;
    OVERTA_HIDBRIDGE_ORDINALS(OVERTA_DLL_POINTER)
#undef OVERTA_DLL_POINTER
};

// What a report handler's forwarder needs: the caller's handler and context,
// and the handle it was registered on (its forwarders end with the handle).
struct DllBridge::ReportForward {
    ReportHandler handler;
    void* context;
    // Kept so that CloseHIDDevice can drop every forwarder registered on the closing handle.
    HidHandle handle;
};

namespace {

// Handles are reinterpreted, not mapped through a table, so the bridge's sets hold the library's
// own handle values.
dll::Handle ToDll(HidHandle handle) { return reinterpret_cast<dll::Handle>(handle); }
HidHandle FromDll(dll::Handle handle) { return reinterpret_cast<HidHandle>(handle); }

// The caller's enumeration callback behind the library's.
struct EnumerateForward {
    // Its address becomes the library's context; the forwarder then calls this callback with this
    // context.
    EnumerateCallback callback;
    void* context;
};
struct EnumerateKnownForward {
    EnumerateKnownCallback callback;
    void* context;
};

// Runs in the library's calling convention, recovers the caller's callback and context, and hands
// the caller's return value back to the library unchanged.
std::int32_t OVERTA_DLL_CALL ForwardEnumerate(void* context, const char* devicePath, const char* text,
                                              std::uint32_t value1, std::uint32_t value2) {
    const auto* forward = static_cast<const EnumerateForward*>(context);
    return forward->callback(forward->context, devicePath, text, value1, value2);
}

// The same for the extended enumeration, which adds two 16-bit words per device.
std::int32_t OVERTA_DLL_CALL ForwardEnumerateKnown(void* context, const char* devicePath, const char* text,
                                                   std::uint32_t value1, std::uint32_t value2, std::uint16_t word1,
                                                   std::uint16_t word2) {
    const auto* forward = static_cast<const EnumerateKnownForward*>(context);
    return forward->callback(forward->context, devicePath, text, value1, value2, word1, word2);
}

}  // namespace

std::unique_ptr<DllBridge> DllBridge::Load(const std::string& path, std::string* error) {
    // Each refusal goes through here, so every message names the path first and then the reason.
    const auto fail = [&](const std::string& why) {
        if (error != nullptr) *error = "device library " + path + ": " + why;
        return nullptr;
    };
    std::string why;
    void* library = platform::OpenLibrary(path, &why);
    if (library == nullptr) return fail("cannot be loaded: " + why);

    auto functions = std::make_unique<Functions>();
    // Every entry is tried even after one fails, so one message lists all missing ones, each as
    // "ordinal N (name)", joined by commas.
    std::string missing;
#define OVERTA_RESOLVE(ordinal, name, result, parameters)                                                   \
    functions->name = reinterpret_cast<decltype(functions->name)>(                                          \
        platform::LibraryEntryByOrdinal(library, ordinal));                                                 \
    if (functions->name == nullptr) {                                                                       \
        missing += (missing.empty() ? "" : ", ") + std::string("ordinal " #ordinal " (" #name ")");         \
    }
    OVERTA_HIDBRIDGE_ORDINALS(OVERTA_RESOLVE)
#undef OVERTA_RESOLVE
    if (!missing.empty()) {
        // Closed only on this refusal, before any of its functions has been called.
        platform::CloseLibrary(library);
        return fail("lacks " + missing);
    }
    // Never closed from here on (see the header).
    return std::unique_ptr<DllBridge>(new DllBridge(std::move(functions)));
}

std::unique_ptr<DllBridge> DllBridge::LoadBesideProgram(std::string* error) {
    // The path is built from the running module's file name; the system search path is never
    // consulted.
    return Load(platform::FolderOf(platform::ModuleFileName()) + kDeviceLibraryFileName, error);
}

DllBridge::DllBridge(std::unique_ptr<const Functions> functions) : f_(std::move(functions)) {}

DllBridge::~DllBridge() {
    // Open handles are taken out under the lock and closed outside it; with open_ already empty, a
    // removal notice arriving meanwhile tells nobody.
    std::set<HidHandle> open;
    {
        std::lock_guard lock(mutex_);
        open.swap(open_);
    }
    for (HidHandle handle : open) f_->CloseHIDDevice(ToDll(handle));
}

void DllBridge::SetRemovalListener(RemovalListener listener) {
    std::lock_guard lock(mutex_);
    listener_ = std::move(listener);
}

void DllBridge::DeviceRemoved(HidHandle handle) {
    RemovalListener listener;
    {
        std::lock_guard lock(mutex_);
        // Once per handle: a second notice for the same device (the
        // interface's and the handle's) finds it told already.
        if (open_.count(handle) == 0 || !told_.insert(handle).second) return;
        // The listener is copied under the lock and called outside it, since std::mutex is not
        // recursive and a listener that calls CloseHIDDevice would otherwise block on it.
        listener = listener_;
    }
    if (listener) listener(handle);
}

// ---- discovery ----

int DllBridge::EnumerateHidDevices(std::uint16_t vendorId, std::uint16_t productId, void* context,
                                   EnumerateCallback callback) {
    // The forwarder lives on this call's stack, so it serves only callbacks the library makes
    // before the call returns.
    EnumerateForward forward{callback, context};
    return f_->EnumerateHidDevices(vendorId, productId, &forward, &ForwardEnumerate);
}

int DllBridge::EnumerateKnownHidDevicesEx(void* context, EnumerateKnownCallback callback) {
    EnumerateKnownForward forward{callback, context};
    return f_->EnumerateKnownHidDevicesEx(&forward, &ForwardEnumerateKnown);
}

int DllBridge::EnumerateKnownHidDevices(void* context, EnumerateCallback callback) {
    EnumerateForward forward{callback, context};
    return f_->EnumerateKnownHidDevices(&forward, &ForwardEnumerate);
}

HidHandle DllBridge::OpenHIDDevice(HidDeviceRecord record) {
    const HidHandle handle = FromDll(f_->OpenHIDDevice(record));
    if (handle != nullptr) {
        {
            std::lock_guard lock(mutex_);
            open_.insert(handle);
            // A newly opened handle starts untold, so one removal notice reaches the listener even
            // if the same value was told before.
            told_.erase(handle);
        }
        // Watching starts only after the handle is in open_, so a notice raised by the watch finds
        // it open.
        changes_.Watch(handle);
    }
    return handle;
}

int DllBridge::CloseHIDDevice(HidHandle handle) {
    // The system's notice refers to the handle; it goes before the handle.
    changes_.Unwatch(handle);
    const int result = f_->CloseHIDDevice(ToDll(handle));
    // The library calls no handler of a closed handle any more.
    std::lock_guard lock(mutex_);
    open_.erase(handle);
    told_.erase(handle);
    // The forwarders of this handle are freed too; a later UnregisterReportHandler for one of them
    // finds nothing left to erase.
    std::erase_if(reports_, [handle](const auto& entry) { return entry.second->handle == handle; });
    return result;
}

// Like each operation below, a straight call: the handle is reinterpreted, the arguments are
// passed as given and the library's result is returned unchanged.
int DllBridge::GetDevType(HidHandle handle, HidDeviceRecord record) { return f_->GetDevType(ToDll(handle), record); }

ReportRegistration DllBridge::RegisterReportHandler(HidHandle handle, std::uint8_t code1, std::uint8_t code2,
                                                    void* context, ReportHandler handler) {
    // Created first because its address is the context the library keeps; if the registration
    // comes back 0 it is freed when this method returns.
    auto forward = std::make_unique<ReportForward>(ReportForward{handler, context, handle});
    const ReportRegistration registration =
        f_->RegisterReportHandler(ToDll(handle), code1, code2, forward.get(), &ForwardReportHandler);
    if (registration != 0) {
        std::lock_guard lock(mutex_);
        // Keyed by registration so that UnregisterReportHandler and CloseHIDDevice can find and
        // free it.
        reports_[registration] = std::move(forward);
    }
    return registration;
}

int DllBridge::UnregisterReportHandler(HidHandle handle, ReportRegistration registration) {
    // Returns only after a call of the handler in progress has returned, so
    // the forwarder can go right after it.
    const int result = f_->UnregisterReportHandler(ToDll(handle), registration);
    std::lock_guard lock(mutex_);
    reports_.erase(registration);
    return result;
}

// The library's report carries no length: it is always kHidReportBytes.
void OVERTA_DLL_CALL DllBridge::ForwardReportHandler(void* context, std::uintptr_t reserved,
                                                     const std::uint8_t* report) {
    const auto* forward = static_cast<const ReportForward*>(context);
    // The caller's handler takes a length, so the forwarder supplies kHidReportBytes alongside the
    // library's reserved value and report.
    forward->handler(forward->context, reserved, report, kHidReportBytes);
}

// ---- identity ----

int DllBridge::GetDevModelName(HidHandle handle, char* buffer) { return f_->GetDevModelName(ToDll(handle), buffer); }
// The bridge allocates no buffer; the caller's pointer reaches the library as is, so it must hold
// whatever the library writes.
int DllBridge::GetDevTypeName(HidHandle handle, char* buffer) { return f_->GetDevTypeName(ToDll(handle), buffer); }
int DllBridge::GetDevVersionName(HidHandle handle, char* buffer) {
    return f_->GetDevVersionName(ToDll(handle), buffer);
}
int DllBridge::GetDevModelNameEx(HidHandle handle, char* buffer, int selector) {
    return f_->GetDevModelNameEx(ToDll(handle), buffer, selector);
}
int DllBridge::GetDevString(HidHandle handle, int index, char* buffer) {
    return f_->GetDevString(ToDll(handle), index, buffer);
}
int DllBridge::GetDevInterfaceInfo(HidHandle handle, std::uint8_t* record) {
    return f_->GetDevInterfaceInfo(ToDll(handle), record);
}
int DllBridge::GetDevFirmwareInfo(HidHandle handle, std::uint8_t* b1, std::uint8_t* b2, std::uint8_t* b3,
                                      std::uint8_t* b4, std::uint8_t* b5, std::uint8_t* b6, std::uint8_t* b7) {
    return f_->GetDevFirmwareInfo(ToDll(handle), b1, b2, b3, b4, b5, b6, b7);
}
int DllBridge::DevVerifyFirmware(HidHandle handle, std::uint8_t* buffer, int length) {
    return f_->DevVerifyFirmware(ToDll(handle), buffer, length);
}
int DllBridge::SetDevModeFlag(HidHandle handle, std::uint8_t* flag) { return f_->SetDevModeFlag(ToDll(handle), flag); }
int DllBridge::DevIAPQuerySupport(HidHandle handle) { return f_->DevIAPQuerySupport(ToDll(handle)); }
int DllBridge::DevIAPQueryVersion(HidHandle handle, std::uint8_t* major, std::uint8_t* minor) {
    return f_->DevIAPQueryVersion(ToDll(handle), major, minor);
}

// ---- loader ----

int DllBridge::DevIAPQueryLoaderReady(HidHandle handle) { return f_->DevIAPQueryLoaderReady(ToDll(handle)); }
// The loader calls hold no state in the bridge: erasing, block writes and resets are not tracked,
// so their order is the caller's to keep.
int DllBridge::DevIAPEraseFlash(HidHandle handle) { return f_->DevIAPEraseFlash(ToDll(handle)); }
int DllBridge::DevIAPInvalidAppInfo(HidHandle handle) { return f_->DevIAPInvalidAppInfo(ToDll(handle)); }
int DllBridge::DevIAPSetLockKey(HidHandle handle, const char* key, int length) {
    return f_->DevIAPSetLockKey(ToDll(handle), key, length);
}
int DllBridge::DevIAPWriteBlock(HidHandle handle, std::uint8_t page, std::uint8_t block, std::uint8_t length,
                                    std::uint8_t checksum, const std::uint8_t* data) {
    // Page, block, length and checksum go through as the caller computed them; none is checked
    // against data here.
    return f_->DevIAPWriteBlock(ToDll(handle), page, block, length, checksum, data);
}
int DllBridge::DevIAPCheckBinaryCRC(HidHandle handle, std::uint16_t codeLength, std::uint16_t crc) {
    return f_->DevIAPCheckBinaryCRC(ToDll(handle), codeLength, crc);
}
int DllBridge::DevIAPCheckBinaryCRCEx(HidHandle handle, std::uint32_t value, std::uint16_t crc) {
    return f_->DevIAPCheckBinaryCRCEx(ToDll(handle), value, crc);
}
// This call leaves open_ untouched; if the device then drops off, the removal notice tells the
// listener.
int DllBridge::DevMCUReset(HidHandle handle) { return f_->DevMCUReset(ToDll(handle)); }

// ---- maintenance ----

int DllBridge::SetDevReportMode(HidHandle handle, std::uint8_t mode) {
    // Maintenance calls take no lock, so they may run alongside a removal notice.
    return f_->SetDevReportMode(ToDll(handle), mode);
}
int DllBridge::ResetDevFirmware(HidHandle handle) { return f_->ResetDevFirmware(ToDll(handle)); }
int DllBridge::DevResetAutoCalibration(HidHandle handle) { return f_->DevResetAutoCalibration(ToDll(handle)); }
int DllBridge::DevResetDAC(HidHandle handle) { return f_->DevResetDAC(ToDll(handle)); }
int DllBridge::DevWriteUpdateRecord(HidHandle handle, const std::uint8_t* record) {
    return f_->DevWriteUpdateRecord(ToDll(handle), record);
}
int DllBridge::DevGetBarcodeInfo(HidHandle handle, std::uint8_t* buffer, int length) {
    return f_->DevGetBarcodeInfo(ToDll(handle), buffer, length);
}
int DllBridge::DevSaveBarcodeInfo(HidHandle handle, const std::uint8_t* buffer, int length) {
    return f_->DevSaveBarcodeInfo(ToDll(handle), buffer, length);
}
int DllBridge::DevReadParameter(HidHandle handle, int index, std::uint16_t* word) {
    return f_->DevReadParameter(ToDll(handle), index, word);
}
int DllBridge::DevWriteParameter(HidHandle handle, int index, std::uint16_t word) {
    return f_->DevWriteParameter(ToDll(handle), index, word);
}
int DllBridge::DevReadTableWord(HidHandle handle, int table, int index, std::uint16_t* word) {
    return f_->DevReadTableWord(ToDll(handle), table, index, word);
}
int DllBridge::DevWriteTableWord(HidHandle handle, int table, int index, std::uint16_t word) {
    return f_->DevWriteTableWord(ToDll(handle), table, index, word);
}

// ---- analog front end ----

int DllBridge::KV8350SetWorkingMode(HidHandle handle, std::uint16_t mode) {
    // The analog front end calls follow the same pattern; chips, sections, offsets and lengths
    // reach the library unchecked.
    return f_->KV8350SetWorkingMode(ToDll(handle), mode);
}
int DllBridge::KV8350ReadRegister(HidHandle handle, std::uint8_t chip, std::uint16_t address,
                                      std::uint16_t length, std::uint8_t* buffer) {
    return f_->KV8350ReadRegister(ToDll(handle), chip, address, length, buffer);
}
int DllBridge::KV8350WriteRegister(HidHandle handle, std::uint8_t chip, std::uint16_t address,
                                       std::uint16_t length, const std::uint8_t* data) {
    return f_->KV8350WriteRegister(ToDll(handle), chip, address, length, data);
}
int DllBridge::KV8350ReadSection(HidHandle handle, std::uint8_t section, std::uint16_t offset,
                                     std::uint16_t length, std::uint8_t* buffer) {
    return f_->KV8350ReadSection(ToDll(handle), section, offset, length, buffer);
}
int DllBridge::KV8350WriteSection(HidHandle handle, std::uint8_t section, std::uint16_t offset,
                                      std::uint16_t length, const std::uint8_t* data, int flag) {
    return f_->KV8350WriteSection(ToDll(handle), section, offset, length, data, flag);
}
int DllBridge::KV8350TriggerScan(HidHandle handle, std::uint8_t selector1, std::uint8_t selector2) {
    return f_->KV8350TriggerScan(ToDll(handle), selector1, selector2);
}
// status and reply are non-const pointers the library may write through; the bridge never reads
// them afterwards.
int DllBridge::KV8350SetFrequency(HidHandle handle, std::uint8_t code, std::uint8_t* status) {
    return f_->KV8350SetFrequency(ToDll(handle), code, status);
}
int DllBridge::KV8350SoftRestart(HidHandle handle, std::uint16_t mode) {
    return f_->KV8350SoftRestart(ToDll(handle), mode);
}
int DllBridge::KV8350RunCalibration4(HidHandle handle, int mode) {
    return f_->KV8350RunCalibration4(ToDll(handle), mode);
}
int DllBridge::KV8350SelectFreqIndex(HidHandle handle, std::uint8_t* reply, int index) {
    return f_->KV8350SelectFreqIndex(ToDll(handle), reply, index);
}
int DllBridge::KV8350RequestRawData(HidHandle handle, int kind) {
    return f_->KV8350RequestRawData(ToDll(handle), kind);
}
int DllBridge::KV8350SetAutoFrequency(HidHandle handle, int on) {
    return f_->KV8350SetAutoFrequency(ToDll(handle), on);
}

}  // namespace overta::device
