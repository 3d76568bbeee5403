/*
 * Implements HidBridge over simulated controllers that live in the calling process, so the
 * library's operations can be driven without a socket or hardware. Each added controller gets a
 * departure listener. An open handle is a counter value cast to HidHandle, and it maps to an
 * OpenHandle that remembers the controller, the session it was opened in, whether removal was
 * told, and its report registrations. Device operations run through Call: Live rejects closed,
 * departed or stale handles, the operation runs on the controller, and Deliver then hands the
 * reports the controller queued to matching handlers on the calling thread.
 */
#include "device/InProcessBridge.h"

#include <algorithm>
#include <span>
#include <string>

namespace overta::device {

namespace {
// The handle is never dereferenced; it only travels back through ToId as a key into handles_.
HidHandle ToHandle(std::uintptr_t id) { return reinterpret_cast<HidHandle>(id); }
std::uintptr_t ToId(HidHandle handle) { return reinterpret_cast<std::uintptr_t>(handle); }
// A registration whose code2 is this value matches any byte 3; code1 is always compared with byte
// 2 and code2 with byte 3 of the report.
constexpr std::uint8_t kAnyCode = 0xFF;
constexpr std::size_t kReportCode1At = 2;
constexpr std::size_t kReportCode2At = 3;
}  // namespace

// The clock is handed to every controller that AddController(profile, instance) builds.
InProcessBridge::InProcessBridge(sim::MonotonicClock clock) : clock_(std::move(clock)) {}

// Each departure listener captures this bridge. A controller added as a shared_ptr may be held
// elsewhere and outlive the bridge, so removing the listeners keeps it from calling OnDeparture on
// a destroyed object.
InProcessBridge::~InProcessBridge() {
    for (auto& a : controllers_) a.controller->RemoveDepartureListener(a.listenerId);
}

// The returned reference stays valid at least as long as the bridge keeps the shared_ptr in
// controllers_.
sim::SimController& InProcessBridge::AddController(sim::SimProfile profile, std::string instance) {
    auto controller = std::make_shared<sim::SimController>(std::move(profile), clock_, std::move(instance));
    AddController(controller);
    return *controller;
}

// The raw pointer captured here is the same one OpenHandle entries store, so OnDeparture can pick
// out this controller's handles. The id is kept so the destructor can remove the listener.
void InProcessBridge::AddController(std::shared_ptr<sim::SimController> controller) {
    sim::SimController* raw = controller.get();
    const int id = raw->AddDepartureListener([this, raw] { OnDeparture(raw); });
    controllers_.push_back({std::move(controller), id});
}

// An empty listener makes OnDeparture skip the calls, but it still marks the handles dead.
void InProcessBridge::SetRemovalListener(RemovalListener listener) { removalListener_ = std::move(listener); }

// Every handle of the departed controller is marked before any call is made. That makes Live fail
// for it at once, and a later departure of the same controller skips handles already told, so each
// handle is reported once.
void InProcessBridge::OnDeparture(sim::SimController* controller) {
    std::vector<HidHandle> gone;
    for (auto& [id, open] : handles_) {
        if (open.controller == controller && !open.removalTold) {
            open.removalTold = true;
            gone.push_back(ToHandle(id));
        }
    }
    if (!removalListener_) return;
    // The calls go through a copy, so a listener that replaces or clears itself through
    // SetRemovalListener does not destroy the function object that is running.
    const RemovalListener listener = removalListener_;
    for (HidHandle h : gone) listener(h);
}

// Returns the entry only if the handle is open, not yet told removed, and its controller is
// present with the same session as at open. A handle opened before the session changed stays dead
// even if the controller is present again.
InProcessBridge::OpenHandle* InProcessBridge::Live(HidHandle handle) {
    const auto it = handles_.find(ToId(handle));
    if (it == handles_.end()) return nullptr;
    OpenHandle& open = it->second;
    if (open.removalTold || !open.controller->Present() || open.controller->Session() != open.session) return nullptr;
    return &open;
}

// Drains the reports the controller queued during the last operation and calls every matching
// handler synchronously, once per report per registration. Example: a registration (0x10, 0xFF)
// receives a report whose bytes 2 and 3 are 0x10 and 0x05, and one registered as (0x10, 0x06) does
// not.
void InProcessBridge::Deliver(sim::SimController& controller) {
    const auto reports = controller.TakeReports();
    if (reports.empty()) return;
    // Collect first: a handler must not see the map change under it.
    std::vector<Registration> targets;
    for (const auto& report : reports) {
        // The list is cleared for each report, so a report goes only to its own matches.
        targets.clear();
        for (auto& [id, open] : handles_) {
            // Several open handles on the same controller each get the report; handles already
            // told removed get nothing.
            if (open.controller != &controller || open.removalTold) continue;
            for (const auto& [reg, r] : open.registrations)
                if (report[kReportCode1At] == r.code1 && (r.code2 == kAnyCode || report[kReportCode2At] == r.code2))
                    targets.push_back(r);
        }
        // The matches are copies, so a handler that unregisters a registration does not disturb
        // this loop. The reserved argument is always 0.
        for (const auto& r : targets) r.handler(r.context, 0, report.data(), report.size());
    }
}

// An unknown or dead handle returns 0 without touching the controller. Deliver runs after every
// operation on a live handle, even when the operation failed, so reports queued by a failing call
// still reach handlers.
template <typename Operation>
int InProcessBridge::Call(HidHandle handle, Operation&& operation) {
    OpenHandle* open = Live(handle);
    if (!open) return 0;
    sim::SimController& controller = *open->controller;
    const int result = operation(controller);
    Deliver(controller);
    return result;
}

// The count covers collections, not controllers, and only those of present controllers that pass
// the filters. Example: two matching controllers with two collections each give 4 when the
// callback never takes one, and 2 when it takes the second collection of the first controller.
template <typename Offer>
int InProcessBridge::Enumerate(bool knownOnly, std::uint16_t vendorId, std::uint16_t productId, bool anyId,
                               Offer&& offer) {
    int offered = 0;
    for (auto& a : controllers_) {
        sim::SimController& c = *a.controller;
        if (!c.Present()) continue;
        if (knownOnly && !c.Known()) continue;
        if (!anyId && (c.VendorId() != vendorId || c.ProductId() != productId)) continue;
        for (const auto& collection : c.Collections()) {
            ++offered;
            if (offer(collection) == 1) return offered;
        }
    }
    return offered;
}

int InProcessBridge::EnumerateHidDevices(std::uint16_t vendorId, std::uint16_t productId, void* context,
                                         EnumerateCallback callback) {
    // A null callback returns 0 without looking at any controller.
    if (!callback) return 0;
    return Enumerate(false, vendorId, productId, false, [&](const sim::CollectionInfo& c) {
        return callback(context, c.path.c_str(), c.text.c_str(), c.number1, c.number2);
    });
}

int InProcessBridge::EnumerateKnownHidDevicesEx(void* context, EnumerateKnownCallback callback) {
    if (!callback) return 0;
    // The known-device lists pass anyId, so vendorId and productId are ignored and only Known()
    // filters.
    return Enumerate(true, 0, 0, true, [&](const sim::CollectionInfo& c) {
        return callback(context, c.path.c_str(), c.text.c_str(), c.number1, c.number2, c.word1, c.word2);
    });
}

int InProcessBridge::EnumerateKnownHidDevices(void* context, EnumerateCallback callback) {
    if (!callback) return 0;
    return Enumerate(true, 0, 0, true, [&](const sim::CollectionInfo& c) {
        return callback(context, c.path.c_str(), c.text.c_str(), c.number1, c.number2);
    });
}

// Only the path is compared; the record's numbers and words are ignored. The first present
// controller with a collection of exactly this path is chosen. If that controller refuses to open,
// the call fails without trying the remaining controllers.
HidHandle InProcessBridge::OpenHIDDevice(HidDeviceRecord record) {
    const std::string path = record.Path();
    for (auto& a : controllers_) {
        sim::SimController& c = *a.controller;
        if (!c.Present()) continue;
        const auto collections = c.Collections();
        const bool match = std::any_of(collections.begin(), collections.end(),
                                       [&](const sim::CollectionInfo& info) { return info.path == path; });
        if (!match) continue;
        if (!c.OpenHIDDevice()) return nullptr;
        const std::uintptr_t id = nextHandle_++;
        // The session is recorded so Live can tell when the controller's session later changes.
        handles_[id] = OpenHandle{&c, c.Session(), false, {}};
        return ToHandle(id);
    }
    return nullptr;
}

// Works on dead handles too and drops their registrations with the entry; closing the same handle
// again returns 0. The controller is not called.
int InProcessBridge::CloseHIDDevice(HidHandle handle) { return handles_.erase(ToId(handle)) ? 1 : 0; }

// The record argument is not used; the answer comes from the handle's controller.
int InProcessBridge::GetDevType(HidHandle handle, HidDeviceRecord) {
    return Call(handle, [](sim::SimController& c) { return c.GetDevType(); });
}

// Needs a live handle and a non-null handler. Registration ids come from their own counter,
// separate from handle ids. The registration is stored inside the handle's entry, so closing the
// handle removes it.
ReportRegistration InProcessBridge::RegisterReportHandler(HidHandle handle, std::uint8_t code1, std::uint8_t code2,
                                                          void* context, ReportHandler handler) {
    OpenHandle* open = Live(handle);
    if (!open || !handler) return 0;
    const ReportRegistration reg = nextRegistration_++;
    open->registrations[reg] = Registration{code1, code2, context, handler};
    return reg;
}

// The handle is looked up directly rather than through Live, so a handler can still be removed
// after its device departed. A registration made on a different handle returns 0.
int InProcessBridge::UnregisterReportHandler(HidHandle handle, ReportRegistration registration) {
    const auto it = handles_.find(ToId(handle));
    if (it == handles_.end()) return 0;
    return it->second.registrations.erase(registration) ? 1 : 0;
}

// --- Identity ---

int InProcessBridge::GetDevModelName(HidHandle handle, char* buffer) {
    // A null buffer fails before Live, so the controller sees no call. Otherwise the controller
    // gets a span of exactly kDevTextBufferSize bytes.
    if (!buffer) return 0;
    return Call(handle, [&](sim::SimController& c) { return c.GetDevModelName({buffer, kDevTextBufferSize}); });
}

int InProcessBridge::GetDevTypeName(HidHandle handle, char* buffer) {
    if (!buffer) return 0;
    return Call(handle, [&](sim::SimController& c) { return c.GetDevTypeName({buffer, kDevTextBufferSize}); });
}

int InProcessBridge::GetDevVersionName(HidHandle handle, char* buffer) {
    if (!buffer) return 0;
    return Call(handle, [&](sim::SimController& c) { return c.GetDevVersionName({buffer, kDevTextBufferSize}); });
}

int InProcessBridge::GetDevModelNameEx(HidHandle handle, char* buffer, int selector) {
    if (!buffer) return 0;
    return Call(handle,
                [&](sim::SimController& c) { return c.GetDevModelNameEx({buffer, kDevTextBufferSize}, selector); });
}

int InProcessBridge::GetDevString(HidHandle handle, int index, char* buffer) {
    if (!buffer) return 0;
    return Call(handle, [&](sim::SimController& c) { return c.GetDevString(index, {buffer, kDevTextBufferSize}); });
}

int InProcessBridge::GetDevInterfaceInfo(HidHandle handle, std::uint8_t* record) {
    // The controller is given exactly kInterfaceInfoBytes bytes of the caller's record.
    if (!record) return 0;
    return Call(handle, [&](sim::SimController& c) { return c.GetDevInterfaceInfo({record, kInterfaceInfoBytes}); });
}

int InProcessBridge::GetDevFirmwareInfo(HidHandle handle, std::uint8_t* b1, std::uint8_t* b2, std::uint8_t* b3,
                                        std::uint8_t* b4, std::uint8_t* b5, std::uint8_t* b6, std::uint8_t* b7) {
    std::uint8_t* out[] = {b1, b2, b3, b4, b5, b6, b7};
    // All seven outputs must be non-null before the controller is asked.
    if (std::any_of(std::begin(out), std::end(out), [](std::uint8_t* p) { return p == nullptr; })) return 0;
    return Call(handle, [&](sim::SimController& c) {
        std::array<std::uint8_t, sim::kFirmwareInfoSize> info{};
        const int result = c.GetDevFirmwareInfo(info);
        // The outputs are written only when the controller reports success, so the caller's bytes
        // are left untouched on failure.
        if (result)
            for (std::size_t i = 0; i < info.size(); ++i) *out[i] = info[i];
        return result;
    });
}

int InProcessBridge::DevVerifyFirmware(HidHandle handle, std::uint8_t* buffer, int length) {
    // A nonpositive length is rejected here because the cast to size_t would turn a negative
    // length into an enormous span.
    if (!buffer || length <= 0) return 0;
    return Call(handle, [&](sim::SimController& c) {
        return c.DevVerifyFirmware({buffer, static_cast<std::size_t>(length)});
    });
}

int InProcessBridge::SetDevModeFlag(HidHandle handle, std::uint8_t* flag) {
    // The controller receives the byte that flag points to.
    if (!flag) return 0;
    return Call(handle, [&](sim::SimController& c) { return c.SetDevModeFlag(*flag); });
}

int InProcessBridge::DevIAPQuerySupport(HidHandle handle) {
    return Call(handle, [](sim::SimController& c) { return c.DevIAPQuerySupport(); });
}

int InProcessBridge::DevIAPQueryVersion(HidHandle handle, std::uint8_t* major, std::uint8_t* minor) {
    // Both outputs are required even though the result code alone reports success.
    if (!major || !minor) return 0;
    return Call(handle, [&](sim::SimController& c) { return c.DevIAPQueryVersion(*major, *minor); });
}

// --- Loader ---

int InProcessBridge::DevIAPQueryLoaderReady(HidHandle handle) {
    return Call(handle, [](sim::SimController& c) { return c.DevIAPQueryLoaderReady(); });
}

int InProcessBridge::DevIAPEraseFlash(HidHandle handle) {
    return Call(handle, [](sim::SimController& c) { return c.DevIAPEraseFlash(); });
}

int InProcessBridge::DevIAPInvalidAppInfo(HidHandle handle) {
    return Call(handle, [](sim::SimController& c) { return c.DevIAPInvalidAppInfo(); });
}

int InProcessBridge::DevIAPSetLockKey(HidHandle handle, const char* key, int length) {
    // A length of 0 passes as an empty key, unlike the buffer operations that reject 0; a negative
    // length is rejected before the cast.
    if (!key || length < 0) return 0;
    return Call(handle, [&](sim::SimController& c) {
        return c.DevIAPSetLockKey(std::string_view(key, static_cast<std::size_t>(length)));
    });
}

int InProcessBridge::DevIAPWriteBlock(HidHandle handle, std::uint8_t page, std::uint8_t block, std::uint8_t length,
                                      std::uint8_t checksum, const std::uint8_t* data) {
    // The length argument does not bound the copy: data must always hold kIapBlockDataBytes bytes,
    // since the span has that fixed extent.
    if (!data) return 0;
    return Call(handle, [&](sim::SimController& c) {
        return c.DevIAPWriteBlock(page, block, length, checksum,
                                  std::span<const std::uint8_t, kIapBlockDataBytes>(data, kIapBlockDataBytes));
    });
}

int InProcessBridge::DevIAPCheckBinaryCRC(HidHandle handle, std::uint16_t codeLength, std::uint16_t crc) {
    return Call(handle, [&](sim::SimController& c) { return c.DevIAPCheckBinaryCRC(codeLength, crc); });
}

int InProcessBridge::DevIAPCheckBinaryCRCEx(HidHandle handle, std::uint32_t value, std::uint16_t crc) {
    return Call(handle, [&](sim::SimController& c) { return c.DevIAPCheckBinaryCRCEx(value, crc); });
}

int InProcessBridge::DevMCUReset(HidHandle handle) {
    return Call(handle, [](sim::SimController& c) { return c.DevMCUReset(); });
}

// --- Maintenance ---

int InProcessBridge::SetDevReportMode(HidHandle handle, std::uint8_t mode) {
    return Call(handle, [&](sim::SimController& c) { return c.SetDevReportMode(mode); });
}

int InProcessBridge::ResetDevFirmware(HidHandle handle) {
    return Call(handle, [](sim::SimController& c) { return c.ResetDevFirmware(); });
}

int InProcessBridge::DevResetAutoCalibration(HidHandle handle) {
    return Call(handle, [](sim::SimController& c) { return c.DevResetAutoCalibration(); });
}

int InProcessBridge::DevResetDAC(HidHandle handle) {
    return Call(handle, [](sim::SimController& c) { return c.DevResetDAC(); });
}

int InProcessBridge::DevWriteUpdateRecord(HidHandle handle, const std::uint8_t* record) {
    if (!record) return 0;
    return Call(handle, [&](sim::SimController& c) {
        // The record must hold kUpdateRecordBytes bytes; the fixed-extent span takes that many
        // from the pointer.
        return c.DevWriteUpdateRecord(std::span<const std::uint8_t, kUpdateRecordBytes>(record, kUpdateRecordBytes));
    });
}

int InProcessBridge::DevGetBarcodeInfo(HidHandle handle, std::uint8_t* buffer, int length) {
    // The caller's length becomes the span length, so the controller never writes past it.
    if (!buffer || length <= 0) return 0;
    return Call(handle, [&](sim::SimController& c) {
        return c.DevGetBarcodeInfo({buffer, static_cast<std::size_t>(length)});
    });
}

int InProcessBridge::DevSaveBarcodeInfo(HidHandle handle, const std::uint8_t* buffer, int length) {
    if (!buffer || length <= 0) return 0;
    return Call(handle, [&](sim::SimController& c) {
        return c.DevSaveBarcodeInfo({buffer, static_cast<std::size_t>(length)});
    });
}

int InProcessBridge::DevReadParameter(HidHandle handle, int index, std::uint16_t* word) {
    // The read word is written straight through the caller's pointer.
    if (!word) return 0;
    return Call(handle, [&](sim::SimController& c) { return c.DevReadParameter(index, *word); });
}

int InProcessBridge::DevWriteParameter(HidHandle handle, int index, std::uint16_t word) {
    return Call(handle, [&](sim::SimController& c) { return c.DevWriteParameter(index, word); });
}

int InProcessBridge::DevReadTableWord(HidHandle handle, int table, int index, std::uint16_t* word) {
    if (!word) return 0;
    return Call(handle, [&](sim::SimController& c) { return c.DevReadTableWord(table, index, *word); });
}

int InProcessBridge::DevWriteTableWord(HidHandle handle, int table, int index, std::uint16_t word) {
    return Call(handle, [&](sim::SimController& c) { return c.DevWriteTableWord(table, index, word); });
}

// --- Analog front end ---

int InProcessBridge::KV8350SetWorkingMode(HidHandle handle, std::uint16_t mode) {
    return Call(handle, [&](sim::SimController& c) { return c.KV8350SetWorkingMode(mode); });
}

int InProcessBridge::KV8350ReadRegister(HidHandle handle, std::uint8_t chip, std::uint16_t address,
                                        std::uint16_t length, std::uint8_t* buffer) {
    // A zero length is rejected before the controller is called; the 16-bit length caps the span
    // at 65535 bytes.
    if (!buffer || length == 0) return 0;
    return Call(handle, [&](sim::SimController& c) { return c.KV8350ReadRegister(chip, address, {buffer, length}); });
}

int InProcessBridge::KV8350WriteRegister(HidHandle handle, std::uint8_t chip, std::uint16_t address,
                                         std::uint16_t length, const std::uint8_t* data) {
    if (!data || length == 0) return 0;
    return Call(handle, [&](sim::SimController& c) { return c.KV8350WriteRegister(chip, address, {data, length}); });
}

int InProcessBridge::KV8350ReadSection(HidHandle handle, std::uint8_t section, std::uint16_t offset,
                                       std::uint16_t length, std::uint8_t* buffer) {
    // The result is the controller's byte count; every rejection here gives 0, which matches the
    // failure value of this operation.
    if (!buffer || length == 0) return 0;
    return Call(handle, [&](sim::SimController& c) { return c.KV8350ReadSection(section, offset, {buffer, length}); });
}

int InProcessBridge::KV8350WriteSection(HidHandle handle, std::uint8_t section, std::uint16_t offset,
                                        std::uint16_t length, const std::uint8_t* data, int flag) {
    // The flag is passed to the controller unchanged.
    if (!data || length == 0) return 0;
    return Call(handle,
                [&](sim::SimController& c) { return c.KV8350WriteSection(section, offset, {data, length}, flag); });
}

int InProcessBridge::KV8350TriggerScan(HidHandle handle, std::uint8_t selector1, std::uint8_t selector2) {
    return Call(handle, [&](sim::SimController& c) { return c.KV8350TriggerScan(selector1, selector2); });
}

int InProcessBridge::KV8350SetFrequency(HidHandle handle, std::uint8_t code, std::uint8_t* status) {
    // The controller gets the status byte that status points to.
    if (!status) return 0;
    return Call(handle, [&](sim::SimController& c) { return c.KV8350SetFrequency(code, *status); });
}

int InProcessBridge::KV8350SoftRestart(HidHandle handle, std::uint16_t mode) {
    return Call(handle, [&](sim::SimController& c) { return c.KV8350SoftRestart(mode); });
}

int InProcessBridge::KV8350RunCalibration4(HidHandle handle, int mode) {
    return Call(handle, [&](sim::SimController& c) { return c.KV8350RunCalibration4(mode); });
}

int InProcessBridge::KV8350SelectFreqIndex(HidHandle handle, std::uint8_t* reply, int index) {
    if (!reply) return 0;
    // The reply buffer is always taken as kFreqIndexReplyBytes long, whatever index is.
    return Call(handle,
                [&](sim::SimController& c) { return c.KV8350SelectFreqIndex({reply, kFreqIndexReplyBytes}, index); });
}

// Any reports the controller queues for this request reach the registered handlers through Deliver
// before this returns.
int InProcessBridge::KV8350RequestRawData(HidHandle handle, int kind) {
    return Call(handle, [&](sim::SimController& c) { return c.KV8350RequestRawData(kind); });
}

int InProcessBridge::KV8350SetAutoFrequency(HidHandle handle, int on) {
    return Call(handle, [&](sim::SimController& c) { return c.KV8350SetAutoFrequency(on); });
}

}  // namespace overta::device
