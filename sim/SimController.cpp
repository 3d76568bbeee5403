/*
 * Simulates one controller behind the vendor API. Each device operation first passes Admit, which
 * requires bus presence, counts the call and applies injected faults; the operation then acts on
 * in-memory flash rows, word tables and parameter sections. For analog-front-end families it also
 * drives an AnalogFrontEnd, whose reports join the type reports in reports_. A boot enters
 * application mode only when appValid_ is set and flash holds both identity parts; otherwise the
 * controller sits in the loader, where erase, block writes and CRC checks rebuild the image.
 * Depart takes the controller off the bus, and Settle reboots it lazily once the clock reaches
 * backAt_. LoadState validates everything before changing anything.
 */
#include "sim/SimController.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <limits>
#include <optional>

#include <nlohmann/json.hpp>

#include "platform/LittleEndian.h"
#include "sim/AnalogFrontEnd.h"
#include "sim/ParameterMemory.h"

namespace overta::sim {

namespace {

// A whole number that fits T. nlohmann turns a float or an out-of-range
// number into T with a plain cast (undefined for a value T cannot hold, such
// as 1e64), so numbers read back from a state file are checked here first;
// nullopt for anything else.
template <typename T>
std::optional<T> WholeNumber(const nlohmann::json& j) {
    // The unsigned branch is tested first, because is_number_integer also holds for unsigned
    // values. Floats, strings, booleans and negative numbers give nullopt. For std::uint16_t,
    // 65535 is accepted while 65536 and -1 are refused.
    if (j.is_number_unsigned()) {
        const auto value = j.get<std::uint64_t>();
        if (value <= std::numeric_limits<T>::max()) return static_cast<T>(value);
    } else if (j.is_number_integer()) {
        const auto value = j.get<std::int64_t>();
        if (value >= 0 && static_cast<std::uint64_t>(value) <= std::numeric_limits<T>::max())
            return static_cast<T>(value);
    }
    return std::nullopt;
}

// Exactly N whole numbers that fit T.
template <typename T, std::size_t N>
std::optional<std::array<T, N>> WholeNumbers(const nlohmann::json& j) {
    // The array must have exactly N entries, and a single bad entry refuses the whole array.
    if (!j.is_array() || j.size() != N) return std::nullopt;
    std::array<T, N> values{};
    for (std::size_t i = 0; i < N; ++i) {
        const auto value = WholeNumber<T>(j[i]);
        if (!value) return std::nullopt;
        values[i] = *value;
    }
    return values;
}


// The position of each name must match its Operation enumerator, because OperationName and
// OperationFromName convert between them by index. CallCount and the fault matching also rely on
// these names through saved state.
constexpr std::array<std::string_view, static_cast<std::size_t>(Operation::Count)> kOperationNames{
    "OpenHIDDevice", "GetDevType",
    "GetDevModelName", "GetDevTypeName", "GetDevVersionName", "GetDevModelNameEx", "GetDevString",
    "GetDevInterfaceInfo", "GetDevFirmwareInfo", "DevVerifyFirmware", "SetDevModeFlag",
    "DevIAPQuerySupport", "DevIAPQueryVersion",
    "DevIAPQueryLoaderReady", "DevIAPEraseFlash", "DevIAPInvalidAppInfo", "DevIAPSetLockKey",
    "DevIAPWriteBlock", "DevIAPCheckBinaryCRC", "DevIAPCheckBinaryCRCEx", "DevMCUReset",
    "SetDevReportMode", "ResetDevFirmware", "DevResetAutoCalibration", "DevResetDAC",
    "DevWriteUpdateRecord", "DevGetBarcodeInfo", "DevSaveBarcodeInfo",
    "DevReadParameter", "DevWriteParameter", "DevReadTableWord", "DevWriteTableWord",
    "KV8350SetWorkingMode", "KV8350ReadRegister", "KV8350WriteRegister", "KV8350ReadSection",
    "KV8350WriteSection", "KV8350TriggerScan", "KV8350SetFrequency", "KV8350SoftRestart",
    "KV8350RunCalibration4", "KV8350SelectFreqIndex", "KV8350RequestRawData", "KV8350SetAutoFrequency"};

// DevIAPWriteBlock expects this seed plus all 32 data bytes, modulo 256.
constexpr std::uint8_t kRecordChecksumSeed = 0x55;
// The page/block address space: 65536 rows of 32 bytes.
constexpr std::uint64_t kFlashCapacityBytes = 65536ull * kFlashRowSize;
// IsIdentityRow compares only these four bytes and ignores the part number, so CheckCode skips any
// row that starts with the tag.
constexpr std::string_view kIdentityTagText{"OVID"};
// Working mode values: KV8350WriteSection needs 0x8001, KV8350RequestRawData needs 0x8004, and
// 0x4004 makes types 18 and 20 send a row frame. Boot and ResetDevFirmware set the mode back to 0.
constexpr std::uint16_t kWorkingModeParameterWrite = 0x8001;
constexpr std::uint16_t kWorkingModeRawData = 0x8004;
constexpr std::uint16_t kWorkingModeRowReports = 0x4004;
// GetDevString answers only for this index.
constexpr int kDeviceStringIndex = 8;
// DevVerifyFirmware: the firmware CRC, high byte first, at 12..13 (6..7 for
// the 6600 family, whose application code is 5).
constexpr std::size_t kVerifyCrcAt = 12;
constexpr std::size_t kVerifyCrcAtType5 = 6;
// Boot restores this report mode.
constexpr std::uint8_t kDefaultReportMode = 1;

// Listed in Fault::Kind order; FaultToJson and FaultFromJson convert by position.
constexpr std::string_view kFaultKindNames[] = {"failAlways", "failNext", "failFrom", "vanishAt", "stayInLoader"};

// Always leaves a terminator, so a 4-char buffer holds at most 3 characters, zero-filled after the
// text. An empty buffer is left untouched.
void PutText(std::span<char> buffer, std::string_view text) {
    if (buffer.empty()) return;
    std::fill(buffer.begin(), buffer.end(), '\0');
    const std::size_t n = std::min(text.size(), buffer.size() - 1);
    std::copy_n(text.begin(), n, buffer.begin());
}

bool IsIdentityRow(const FlashRow& row) {
    return std::equal(kIdentityTagText.begin(), kIdentityTagText.end(), row.begin());
}

// The vendor and product ids are written as four lowercase hex digits and the collection as two
// decimal digits; for example, collection 1 ends in "&col01".
std::string CollectionPath(const std::string& instance, std::uint16_t vid, std::uint16_t pid, int collection) {
    char tail[64];
    std::snprintf(tail, sizeof tail, "hid#vid_%04x&pid_%04x&col%02d", vid, pid, collection);
    return "ovsim/" + instance + "/" + tail;
}

// "any" stands for a fault matching every operation. callsSeen is saved so that a restored
// FailNext or VanishAt goes on counting from where it was.
nlohmann::json FaultToJson(const Fault& f) {
    nlohmann::json j{{"kind", kFaultKindNames[static_cast<int>(f.kind)]},
                     {"count", f.count},
                     {"callsSeen", f.callsSeen}};
    j["operation"] = f.operation ? nlohmann::json(OperationName(*f.operation)) : nlohmann::json("any");
    j["returnAfterMs"] = f.returnAfterMs ? nlohmann::json(*f.returnAfterMs) : nlohmann::json(nullptr);
    return j;
}

// An unknown kind or operation name gives nullopt. A missing key or wrong JSON type throws from at
// or get instead, and LoadState's catch turns that into false.
std::optional<Fault> FaultFromJson(const nlohmann::json& j) {
    Fault f;
    const auto kind = j.at("kind").get<std::string>();
    const auto* it = std::find(std::begin(kFaultKindNames), std::end(kFaultKindNames), kind);
    if (it == std::end(kFaultKindNames)) return std::nullopt;
    f.kind = static_cast<Fault::Kind>(it - std::begin(kFaultKindNames));
    const auto op = j.at("operation").get<std::string>();
    if (op != "any") {
        f.operation = OperationFromName(op);
        if (!f.operation) return std::nullopt;
    }
    f.count = j.at("count").get<std::uint32_t>();
    f.callsSeen = j.at("callsSeen").get<std::uint32_t>();
    if (!j.at("returnAfterMs").is_null()) f.returnAfterMs = j.at("returnAfterMs").get<std::uint64_t>();
    return f;
}

// Two lowercase digits per byte, high nibble first; FromHex reads this form back.
std::string Hex(std::span<const std::uint8_t> bytes) {
    static const char* digits = "0123456789abcdef";
    std::string out;
    out.reserve(bytes.size() * 2);
    for (std::uint8_t b : bytes) {
        out.push_back(digits[b >> 4]);
        out.push_back(digits[b & 15]);
    }
    return out;
}

// The text must be exactly twice the buffer length, and digits may be in either case. On a bad
// digit the function returns false with `out` partly written, so callers only keep the buffer
// after a true result.
bool FromHex(const std::string& text, std::span<std::uint8_t> out) {
    if (text.size() != out.size() * 2) return false;
    auto nibble = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    for (std::size_t i = 0; i < out.size(); ++i) {
        const int hi = nibble(text[2 * i]);
        const int lo = nibble(text[2 * i + 1]);
        if (hi < 0 || lo < 0) return false;
        out[i] = static_cast<std::uint8_t>(hi << 4 | lo);
    }
    return true;
}

}  // namespace

std::string_view OperationName(Operation operation) {
    // Uses at, so Operation::Count or any value out of range throws std::out_of_range.
    return kOperationNames.at(static_cast<std::size_t>(operation));
}

std::optional<Operation> OperationFromName(std::string_view name) {
    // Exact, case-sensitive match by linear search.
    for (std::size_t i = 0; i < kOperationNames.size(); ++i)
        if (kOperationNames[i] == name) return static_cast<Operation>(i);
    return std::nullopt;
}

SimController::SimController(SimProfile profile, MonotonicClock clock, std::string instance)
    : profile_(std::move(profile)), clock_(std::move(clock)), instance_(std::move(instance)) {
    // The instance name goes into every collection path; without one, the profile name is used.
    if (instance_.empty()) instance_ = profile_.name;
    // Must come before Boot, which decides the mode from the flash and appValid_ built here.
    BuildFactoryMemory();
    Boot();
}

SimController::~SimController() = default;

bool SimController::IsAfeFamily() const { return profile_.analogFrontEnd; }

void SimController::BuildFactoryMemory() {
    flash_.clear();
    // factoryCodeRows includes the two identity rows; below 2 the flash stays empty and appValid_
    // is false, so the first boot lands in the loader.
    if (profile_.factoryCodeRows >= 2) {
        const std::uint32_t codeRows = profile_.factoryCodeRows - 2;
        std::uint32_t x = 0x1234567u ^ static_cast<std::uint32_t>(profile_.applicationTypeCode);
        for (std::uint32_t r = 0; r < codeRows; ++r) {
            FlashRow row;
            // Each byte comes from a fixed recurrence seeded by the application type code, so a
            // given profile always gets the same code rows.
            for (auto& b : row) {
                x = x * 1103515245u + 12345u;
                b = static_cast<std::uint8_t>(x >> 16);
            }
            // A code row that happens to begin with the tag would be taken as identity and skipped
            // by CheckCode, so its first byte is zeroed.
            if (IsIdentityRow(row)) row[0] = 0;
            flash_[r] = row;
        }
        FirmwareIdentity id = profile_.factoryFirmware;
        std::vector<std::uint8_t> code;
        for (std::uint32_t r = 0; r < codeRows; ++r) code.insert(code.end(), flash_[r].begin(), flash_[r].end());
        // The CRC covers exactly the code rows. CheckCode, given a length of all factoryCodeRows
        // rows, skips the two identity rows placed next and so reaches the same value.
        id.firmwareCrc = Crc16Ccitt(code);
        const auto rows = EncodeIdentity(id);
        flash_[codeRows] = rows[0];
        flash_[codeRows + 1] = rows[1];
    }
    appValid_ = profile_.factoryCodeRows >= 2;

    // The type code is repeated in both bytes; for example, type 12 gives seed 0x0C0C.
    const auto seed = static_cast<std::uint16_t>(profile_.applicationTypeCode * 0x0101);
    factoryParameters_ = FactoryParameterTable(seed);
    parameters_ = factoryParameters_;
    frequencies_ = FactoryFrequencyTable(seed);
    updateRecord_.fill(0);
    barcode_.fill(0);
    const std::string barcode = "SN" + profile_.family + "-000001";
    std::copy(barcode.begin(), barcode.end(), barcode_.begin());
    for (auto& s : sections_) s.clear();
    afe_.reset();
    if (IsAfeFamily()) {
        const int type = profile_.applicationTypeCode;
        // The calibration-4 feature flag is set only for types 12 and 13; KV8350RunCalibration4
        // reports it back.
        sections_[0] = FactorySection0(type == 12 || type == 13);
        sections_[1] = FactorySection1(profile_.panel);
        sections_[2] = FactorySection2();
        // The sink captures `this`; afe_ is owned by the controller, so the sink cannot outlive
        // it. Frames sent during a call are queued until TakeReports.
        afe_ = std::make_unique<AnalogFrontEnd>(profile_.panel,
                                                [this](const Report& r) { reports_.push_back(r); });
    }
}

// --- Bus ---

void SimController::Settle() {
    // Nothing runs in the background. Each public query calls Settle, so the reboot happens on the
    // first call made after the clock reaches backAt_.
    if (backAt_ && clock_() >= *backAt_) {
        backAt_.reset();
        Boot();
    }
}

bool SimController::Present() {
    Settle();
    return !unplugged_ && !vanished_ && !backAt_;
}

std::vector<CollectionInfo> SimController::Collections() const {
    std::vector<CollectionInfo> out;
    for (int c : profile_.collections)
        out.push_back({CollectionPath(instance_, profile_.vendorId, profile_.productId, c), profile_.descriptiveText,
                       profile_.number1, profile_.number2, profile_.word1, profile_.word2});
    return out;
}

// Ids only increase and are never reused, so removing an old id cannot drop a newer listener.
int SimController::AddDepartureListener(DepartureListener listener) {
    const int id = nextListenerId_++;
    departureListeners_[id] = std::move(listener);
    return id;
}

void SimController::RemoveDepartureListener(int id) { departureListeners_.erase(id); }

std::vector<Report> SimController::TakeReports() {
    std::vector<Report> out;
    // Swapping hands over the queue and leaves it empty in one step.
    out.swap(reports_);
    return out;
}

// With absentFor, the absence is temporary and ends at clock + absentFor, so 0 ms returns on the
// next Settle. With nullopt, the controller stays vanished until Plug. Queued reports are always
// dropped. The session count and listeners change only on a present-to-absent transition, so
// repeated departures notify once. Listeners are called on a copy, so one may remove itself.
void SimController::Depart(std::optional<std::uint64_t> absentFor) {
    const bool wasPresent = !unplugged_ && !vanished_ && !backAt_;
    if (absentFor) {
        vanished_ = false;
        backAt_ = clock_() + *absentFor;
    } else {
        backAt_.reset();
        vanished_ = true;
    }
    reports_.clear();
    if (wasPresent) {
        ++session_;
        const auto listeners = departureListeners_;
        for (const auto& [id, listener] : listeners)
            if (listener) listener();
    }
}

// A reset out of the loader is the end of a download: a pending
// stay-in-loader fault keeps the controller there once.
void SimController::ConsumeStayInLoader() {
    // Only a reset made from the loader consumes the fault, and only the first StayInLoader fault
    // in the list.
    if (mode_ != ControllerMode::Loader) return;
    auto it = std::find_if(faults_.begin(), faults_.end(),
                           [](const Fault& f) { return f.kind == Fault::Kind::StayInLoader; });
    if (it == faults_.end()) return;
    forceLoader_ = true;
    faults_.erase(it);
}

// Per-boot flags are cleared, so after any restart DevIAPWriteBlock needs a fresh erase and a lock
// key must be given again.
void SimController::Boot() {
    erasedSinceBoot_ = false;
    keyAccepted_ = false;
    workingMode_ = 0;
    reportMode_ = kDefaultReportMode;
    modeFlag_ = 0;
    const auto identity = FlashIdentity();
    // All three conditions are needed: appValid_ is set by the factory image or a passing CRC
    // check, the identity needs both parts in flash, and forceLoader_ comes from a consumed
    // StayInLoader fault.
    if (appValid_ && identity && !forceLoader_) {
        mode_ = ControllerMode::Application;
        running_ = identity;
        RestoreParametersIfInvalid();
    } else {
        mode_ = ControllerMode::Loader;
        running_.reset();
    }
    // A forced loader lasts for one boot only.
    forceLoader_ = false;
}

void SimController::RestoreParametersIfInvalid() {
    // Only the parameter table falls back to factory values; the frequency table is kept as it is.
    if (parameters_[kCheckWordIndex] != WordTableCheck(parameters_, kParameterTableFirst))
        parameters_ = factoryParameters_;
}

void SimController::Unplug() {
    Settle();
    // Depart with 0 ms notifies listeners and bumps the session; clearing backAt_ afterwards stops
    // Settle from rebooting, so only Plug brings the controller back.
    Depart(std::uint64_t{0});
    unplugged_ = true;
    backAt_.reset();
}

void SimController::Plug() {
    // Does nothing when present. Otherwise it boots at once, whether the controller was unplugged,
    // vanished, or still within a reset's absence.
    if (!unplugged_ && !vanished_ && !backAt_) return;
    unplugged_ = false;
    vanished_ = false;
    backAt_.reset();
    Boot();
}

void SimController::Reset() {
    Settle();
    unplugged_ = false;
    // Reset also clears unplugged_ and takes the profile's absentMs before the next boot.
    ConsumeStayInLoader();
    Depart(profile_.absentMs);
}

void SimController::Vanish(std::optional<std::uint64_t> returnAfterMs) {
    Settle();
    Depart(returnAfterMs);
}

void SimController::InjectFault(const Fault& fault) {
    // Counting restarts at injection, whatever callsSeen the caller passed.
    Fault f = fault;
    f.callsSeen = 0;
    faults_.push_back(f);
}

void SimController::ClearFaults() { faults_.clear(); }

ControllerMode SimController::Mode() {
    Settle();
    return mode_;
}

std::optional<FirmwareIdentity> SimController::RunningIdentity() {
    Settle();
    return running_;
}

int SimController::CurrentTypeCode() {
    Settle();
    // The loader's type code is reported in the loader and whenever no identity is running.
    if (mode_ == ControllerMode::Loader || !running_) return profile_.loaderTypeCode;
    return running_->typeCode;
}

std::optional<FirmwareIdentity> SimController::FlashIdentity() const {
    const FlashRow* part1 = nullptr;
    const FlashRow* part2 = nullptr;
    // Rows are scanned in index order and the first row of each part wins, so the two parts may
    // lie anywhere and in either order in flash.
    for (const auto& [index, row] : flash_) {
        const int part = IdentityPartOf(row);
        if (part == 1 && !part1) part1 = &row;
        if (part == 2 && !part2) part2 = &row;
    }
    if (!part1 || !part2) return std::nullopt;
    return DecodeIdentity(*part1, *part2);
}

std::span<const std::uint8_t> SimController::Section(int section) const {
    // sections_ are empty for families without an analog front end, so their spans are empty.
    if (section < 0 || section > 2) return {};
    return sections_[static_cast<std::size_t>(section)];
}

std::uint32_t SimController::CallCount(Operation operation) const {
    return calls_.at(static_cast<std::size_t>(operation));
}

bool SimController::Admit(Operation operation) {
    // An absent controller refuses the call without counting it.
    if (!Present()) return false;
    ++calls_[static_cast<std::size_t>(operation)];
    bool fail = false;
    std::optional<std::optional<std::uint64_t>> vanish;
    // Every fault that is not StayInLoader and matches this operation (or any operation) counts
    // the call. FailNext with count 2 fails the first two matching calls, FailFrom with count 3
    // fails the third and all later ones, and VanishAt fires on exactly the count-th call. If
    // several VanishAt faults fire at once, the last in the list decides the absence.
    for (auto& f : faults_) {
        if (f.kind == Fault::Kind::StayInLoader) continue;
        if (f.operation && *f.operation != operation) continue;
        ++f.callsSeen;
        switch (f.kind) {
            case Fault::Kind::FailAlways: fail = true; break;
            case Fault::Kind::FailNext: fail = fail || f.callsSeen <= f.count; break;
            case Fault::Kind::FailFrom: fail = fail || f.callsSeen >= f.count; break;
            case Fault::Kind::VanishAt:
                if (f.callsSeen == f.count) vanish = f.returnAfterMs;
                break;
            case Fault::Kind::StayInLoader: break;
        }
    }
    // A vanish overrides a plain failure: the controller departs and the call fails.
    if (vanish) {
        Depart(*vanish);
        return false;
    }
    return !fail;
}

// --- Identity ---

int SimController::OpenHIDDevice() { return Admit(Operation::OpenHIDDevice) ? 1 : 0; }

// Maps the known loader and application type codes, and -1, to the mode byte of the type report;
// any other code sends no report.
std::optional<std::uint8_t> TypeReportMode(int typeCode) {
    switch (typeCode) {
        case -1: return 0;
        case 2: return 1;   // 6100 loader
        case 4: return 2;   // 6100 application
        case 1: return 3;   // 6600 loader
        case 5: return 4;   // 6600 application
        case 3: return 5;   // 6800 loader
        case 6: return 6;   // 6800 application
        default: return std::nullopt;
    }
}

int SimController::GetDevType() {
    if (!Admit(Operation::GetDevType)) return 0;
    const int code = CurrentTypeCode();
    const auto mode = TypeReportMode(code);
    // Only families without an analog front end queue the type report, and only for a code
    // TypeReportMode knows.
    if (mode && !IsAfeFamily()) {
        Report report{};
        report[kTypeReportCode1At] = kTypeReportCode1;
        report[kTypeReportCode2At] = kTypeReportCode2;
        report[kTypeReportModeAt] = *mode;
        reports_.push_back(report);
    }
    return code;
}

int SimController::GetDevModelName(std::span<char> buffer) {
    if (!Admit(Operation::GetDevModelName) || buffer.empty()) return 0;
    PutText(buffer, running_ ? running_->model : profile_.loaderModelText);
    return 1;
}

int SimController::GetDevTypeName(std::span<char> buffer) {
    if (!Admit(Operation::GetDevTypeName) || buffer.empty()) return 0;
    PutText(buffer, profile_.typeName);
    return 1;
}

int SimController::GetDevVersionName(std::span<char> buffer) {
    if (!Admit(Operation::GetDevVersionName) || buffer.empty()) return 0;
    if (running_) {
        PutText(buffer, running_->version);
    } else {
        // In the loader the version text is built from the IAP version; for example, major 1 and
        // minor 2 give "LOADER 1.2".
        char text[32];
        std::snprintf(text, sizeof text, "LOADER %u.%u", unsigned{profile_.iapMajor}, unsigned{profile_.iapMinor});
        PutText(buffer, text);
    }
    return 1;
}

int SimController::GetDevModelNameEx(std::span<char> buffer, int selector) {
    // Only selector 1 is answered.
    if (!Admit(Operation::GetDevModelNameEx) || buffer.empty() || selector != 1) return 0;
    PutText(buffer, running_ ? running_->model : profile_.loaderModelText);
    return 1;
}

int SimController::GetDevString(int index, std::span<char> buffer) {
    if (!Admit(Operation::GetDevString) || buffer.empty() || index != kDeviceStringIndex) return 0;
    PutText(buffer, profile_.deviceString);
    return 1;
}

int SimController::GetDevInterfaceInfo(std::span<std::uint8_t> record) {
    if (!Admit(Operation::GetDevInterfaceInfo) || record.empty()) return 0;
    std::fill(record.begin(), record.end(), 0);
    // The record is zero-filled first, so a shorter profile record leaves the tail 0; a longer one
    // is cut to the buffer.
    std::copy_n(profile_.interfaceInfo.begin(), std::min(record.size(), profile_.interfaceInfo.size()), record.begin());
    return 1;
}

int SimController::GetDevFirmwareInfo(std::array<std::uint8_t, kFirmwareInfoSize>& info) {
    if (!Admit(Operation::GetDevFirmwareInfo) || !running_) return 0;
    // [0] kernel, [1] parameter major, [2..3] parameter CRC (high first),
    // [4] parameter minor, [5..6] a CRC adjustment the firmware adds (0 here).
    info = {running_->kernelVersion, static_cast<std::uint8_t>(running_->parameterVersion >> 8),
            static_cast<std::uint8_t>(running_->parameterCrc >> 8),
            static_cast<std::uint8_t>(running_->parameterCrc & 0xFF),
            static_cast<std::uint8_t>(running_->parameterVersion & 0xFF), 0, 0};
    return 1;
}

int SimController::DevVerifyFirmware(std::span<std::uint8_t> buffer) {
    if (!Admit(Operation::DevVerifyFirmware) || !running_) return 0;
    // Type 5 puts the CRC at 6..7 and every other type at 12..13, high byte first, so a CRC of
    // 0xBEEF gives [12] = 0xBE and [13] = 0xEF. The buffer must reach past the CRC and is zeroed
    // first.
    const std::size_t at = running_->typeCode == 5 ? kVerifyCrcAtType5 : kVerifyCrcAt;
    if (buffer.size() < at + 2) return 0;
    std::fill(buffer.begin(), buffer.end(), 0);
    buffer[at] = static_cast<std::uint8_t>(running_->firmwareCrc >> 8);
    buffer[at + 1] = static_cast<std::uint8_t>(running_->firmwareCrc & 0xFF);
    return 1;
}

int SimController::SetDevModeFlag(std::uint8_t flag) {
    if (!Admit(Operation::SetDevModeFlag)) return 0;
    modeFlag_ = flag;
    return 1;
}

int SimController::DevIAPQuerySupport() {
    if (!Admit(Operation::DevIAPQuerySupport)) return 0;
    return profile_.iapSupport ? 1 : 0;
}

int SimController::DevIAPQueryVersion(std::uint8_t& major, std::uint8_t& minor) {
    if (!Admit(Operation::DevIAPQueryVersion)) return 0;
    major = profile_.iapMajor;
    minor = profile_.iapMinor;
    return 1;
}

// --- Loader ---

int SimController::DevIAPQueryLoaderReady() {
    if (!Admit(Operation::DevIAPQueryLoaderReady)) return 0;
    return mode_ == ControllerMode::Loader ? 1 : 0;
}

int SimController::DevIAPEraseFlash() {
    // Works only in the loader. It removes every row, identity included, and sets the flag that
    // DevIAPWriteBlock requires.
    if (!Admit(Operation::DevIAPEraseFlash) || mode_ != ControllerMode::Loader) return 0;
    flash_.clear();
    appValid_ = false;
    erasedSinceBoot_ = true;
    return 1;
}

int SimController::DevIAPInvalidAppInfo() {
    if (!Admit(Operation::DevIAPInvalidAppInfo)) return 0;
    // With a lock key configured, DevIAPSetLockKey must have accepted the key since the last boot.
    if (!profile_.lockKey.empty() && !keyAccepted_) return 0;
    appValid_ = false;
    return 1;
}

int SimController::DevIAPSetLockKey(std::string_view key) {
    if (!Admit(Operation::DevIAPSetLockKey)) return 0;
    // Without a configured key, any key is accepted without setting keyAccepted_.
    if (profile_.lockKey.empty()) return 1;
    keyAccepted_ = key == profile_.lockKey;
    return keyAccepted_ ? 1 : 0;
}

int SimController::DevIAPWriteBlock(std::uint8_t page, std::uint8_t block, std::uint8_t length, std::uint8_t checksum,
                                    std::span<const std::uint8_t, kFlashRowSize> data) {
    // Writes are accepted only in the loader after an erase made since the last boot.
    if (!Admit(Operation::DevIAPWriteBlock) || mode_ != ControllerMode::Loader || !erasedSinceBoot_) return 0;
    if (length == 0 || length > kFlashRowSize) return 0;
    // The checksum covers all 32 data bytes, even those past `length`; all-zero data needs a
    // checksum of 0x55.
    std::uint8_t sum = kRecordChecksumSeed;
    for (std::uint8_t b : data) sum = static_cast<std::uint8_t>(sum + b);
    if (sum != checksum) return 0;
    const std::uint32_t index = FlashRowIndex(page, block);
    // A new row starts erased (0xFF), so bytes past `length` read as erased; a row written again
    // keeps its bytes past `length`.
    auto [it, inserted] = flash_.try_emplace(index);
    if (inserted) it->second.fill(kErasedByte);
    std::copy_n(data.begin(), length, it->second.begin());
    return 1;
}

bool SimController::CheckCode(std::uint64_t codeBytes, std::uint16_t crc) {
    // A length of 0, or more than the 65536-row address space, is refused outright. Outside the
    // loader the check also fails.
    if (mode_ != ControllerMode::Loader || codeBytes == 0 || codeBytes > kFlashCapacityBytes) return false;
    std::uint16_t value = 0xFFFF;
    FlashRow erased;
    erased.fill(kErasedByte);
    // Rows never written count as 0xFF, and identity rows are skipped whole. The last row may be
    // partial: 100 bytes cover rows 0..2 fully and the first 4 bytes of row 3.
    for (std::uint64_t at = 0; at < codeBytes; at += kFlashRowSize) {
        const auto it = flash_.find(static_cast<std::uint32_t>(at / kFlashRowSize));
        const FlashRow& row = it == flash_.end() ? erased : it->second;
        if (IsIdentityRow(row)) continue;
        const auto n = static_cast<std::size_t>(std::min<std::uint64_t>(kFlashRowSize, codeBytes - at));
        value = Crc16Ccitt(std::span<const std::uint8_t>(row.data(), n), value);
    }
    if (value != crc) return false;
    // Only a match marks the application valid; a mismatch leaves appValid_ as it was.
    appValid_ = true;
    return true;
}

int SimController::DevIAPCheckBinaryCRC(std::uint16_t codeLength, std::uint16_t crc) {
    if (!Admit(Operation::DevIAPCheckBinaryCRC)) return 0;
    // The 16-bit length is converted per loader type: bytes for type 1, rows for block-image
    // loaders.
    return CheckCode(CodeAreaBytes(profile_.loaderTypeCode, codeLength), crc) ? 1 : 0;
}

int SimController::DevIAPCheckBinaryCRCEx(std::uint32_t value, std::uint16_t crc) {
    if (!Admit(Operation::DevIAPCheckBinaryCRCEx)) return 0;
    return CheckCode(CodeAreaBytes(profile_.loaderTypeCode, value), crc) ? 1 : 0;
}

int SimController::DevMCUReset() {
    if (!Admit(Operation::DevMCUReset)) return 0;
    // The fault is consumed before departing, so the boot that follows the absence stays in the
    // loader.
    ConsumeStayInLoader();
    Depart(profile_.absentMs);
    return 1;
}

// --- Maintenance ---

int SimController::SetDevReportMode(std::uint8_t mode) {
    if (!Admit(Operation::SetDevReportMode) || !running_) return 0;
    reportMode_ = mode;
    return 1;
}

int SimController::ResetDevFirmware() {
    if (!Admit(Operation::ResetDevFirmware) || !running_) return 0;
    // No reboot happens here: the reset is counted, the working mode is cleared, and the parameter
    // table is restored only if its check word fails.
    ++firmwareResets_;
    workingMode_ = 0;
    RestoreParametersIfInvalid();
    return 1;
}

int SimController::DevResetAutoCalibration() {
    if (!Admit(Operation::DevResetAutoCalibration) || !running_) return 0;
    ++autoCalibrationResets_;
    return 1;
}

int SimController::DevResetDAC() {
    if (!Admit(Operation::DevResetDAC) || !running_) return 0;
    ++dacResets_;
    return 1;
}

int SimController::DevWriteUpdateRecord(std::span<const std::uint8_t, kUpdateRecordSize> record) {
    // No running application is required, so this also works in the loader.
    if (!Admit(Operation::DevWriteUpdateRecord)) return 0;
    std::copy(record.begin(), record.end(), updateRecord_.begin());
    return 1;
}

int SimController::DevGetBarcodeInfo(std::span<std::uint8_t> buffer) {
    if (!Admit(Operation::DevGetBarcodeInfo) || !running_ || buffer.empty() || buffer.size() > kBarcodeBlockSize)
        return 0;
    // Copies the first buffer.size() bytes of the stored block.
    std::copy_n(barcode_.begin(), buffer.size(), buffer.begin());
    return 1;
}

int SimController::DevSaveBarcodeInfo(std::span<const std::uint8_t> data) {
    if (!Admit(Operation::DevSaveBarcodeInfo) || !running_ || data.empty() || data.size() > kBarcodeSaveMax) return 0;
    // Overwrites only a prefix; the rest of the stored block keeps its bytes.
    std::copy(data.begin(), data.end(), barcode_.begin());
    return 1;
}

int SimController::DevReadParameter(int index, std::uint16_t& word) {
    if (!Admit(Operation::DevReadParameter) || !running_ || index < 0 || index >= static_cast<int>(kParameterWords))
        return 0;
    word = parameters_[static_cast<std::size_t>(index)];
    return 1;
}

int SimController::DevWriteParameter(int index, std::uint16_t word) {
    if (!Admit(Operation::DevWriteParameter) || !running_ || index < 0 || index >= static_cast<int>(kParameterWords))
        return 0;
    parameters_[static_cast<std::size_t>(index)] = word;
    return 1;
}

int SimController::DevReadTableWord(int table, int index, std::uint16_t& word) {
    // Only the table id kFrequencyTableId is answered.
    if (!Admit(Operation::DevReadTableWord) || !running_ || table != kFrequencyTableId || index < 0 ||
        index >= static_cast<int>(kParameterWords))
        return 0;
    word = frequencies_[static_cast<std::size_t>(index)];
    return 1;
}

int SimController::DevWriteTableWord(int table, int index, std::uint16_t word) {
    if (!Admit(Operation::DevWriteTableWord) || !running_ || table != kFrequencyTableId || index < 0 ||
        index >= static_cast<int>(kParameterWords))
        return 0;
    frequencies_[static_cast<std::size_t>(index)] = word;
    return 1;
}

// --- Analog front end ---

bool SimController::AfeReady(Operation operation) {
    // Admit has already counted the call even when it is then refused for lacking a running
    // application or a front end.
    return Admit(operation) && running_ && afe_;
}

int SimController::KV8350SetWorkingMode(std::uint16_t mode) {
    if (!AfeReady(Operation::KV8350SetWorkingMode)) return 0;
    workingMode_ = mode;
    const int type = running_->typeCode;
    // The row frame is sent during this call, only for types 18 and 20, and its reports wait in
    // reports_.
    if (mode == kWorkingModeRowReports && (type == 18 || type == 20)) afe_->SendRowFrame(sections_[1]);
    return 1;
}

int SimController::KV8350ReadRegister(std::uint8_t chip, std::uint16_t address, std::span<std::uint8_t> buffer) {
    if (!AfeReady(Operation::KV8350ReadRegister)) return 0;
    return afe_->ReadRegister(chip, address, buffer);
}

int SimController::KV8350WriteRegister(std::uint8_t chip, std::uint16_t address, std::span<const std::uint8_t> data) {
    if (!AfeReady(Operation::KV8350WriteRegister)) return 0;
    return afe_->WriteRegister(chip, address, data);
}

int SimController::KV8350ReadSection(std::uint8_t section, std::uint16_t offset, std::span<std::uint8_t> buffer) {
    if (!AfeReady(Operation::KV8350ReadSection) || section > 2) return 0;
    const auto& s = sections_[section];
    if (offset >= s.size() || buffer.empty()) return 0;
    // The read may be short near the section's end; the return value is the byte count copied, not
    // 1.
    const std::size_t n = std::min(buffer.size(), s.size() - offset);
    std::copy_n(s.begin() + offset, n, buffer.begin());
    return static_cast<int>(n);
}

int SimController::KV8350WriteSection(std::uint8_t section, std::uint16_t offset, std::span<const std::uint8_t> data,
                                      int flag) {
    // Writes need flag 1, and the working mode must be 0x8001 at the time of the call.
    if (!AfeReady(Operation::KV8350WriteSection) || section > 2 || flag != 1) return 0;
    if (workingMode_ != kWorkingModeParameterWrite) return 0;
    auto& s = sections_[section];
    // The whole write must fit in the section, so a partial write never happens.
    if (data.empty() || offset + data.size() > s.size()) return 0;
    std::copy(data.begin(), data.end(), s.begin() + offset);
    return 1;
}

int SimController::KV8350TriggerScan(std::uint8_t selector1, std::uint8_t selector2) {
    if (!AfeReady(Operation::KV8350TriggerScan)) return 0;
    return afe_->TriggerScan(selector1, selector2);
}

int SimController::KV8350SetFrequency(std::uint8_t code, std::uint8_t& status) {
    if (!AfeReady(Operation::KV8350SetFrequency)) return 0;
    return afe_->SetFrequency(code, status);
}

int SimController::KV8350SoftRestart(std::uint16_t mode) {
    if (!AfeReady(Operation::KV8350SoftRestart)) return 0;
    (void)mode;
    // Only counted as a firmware reset; there is no reboot, and the mode is ignored.
    ++firmwareResets_;
    return 1;
}

int SimController::KV8350RunCalibration4(int mode) {
    if (!AfeReady(Operation::KV8350RunCalibration4)) return 0;
    (void)mode;
    const auto& s0 = sections_[0];
    // Answers 1 only when section 0's feature flags, as currently stored, include calibration 4.
    const std::uint16_t flags = platform::GetU16(s0, kSection0FlagsAt);
    return (flags & kFeatureCalibration4) ? 1 : 0;
}

int SimController::KV8350SelectFreqIndex(std::span<std::uint8_t> reply, int index) {
    if (!AfeReady(Operation::KV8350SelectFreqIndex)) return 0;
    return afe_->SelectFreqIndex(reply, index, sections_[1]);
}

int SimController::KV8350RequestRawData(int kind) {
    if (!AfeReady(Operation::KV8350RequestRawData) || kind != 2) return 0;
    if (workingMode_ != kWorkingModeRawData) return 0;
    // The firmware that runs now chooses the sample width, exactly as the
    // uniformity tool decides it from the type and kernel the controller
    // reports: an update to a firmware of another kernel changes it.
    const bool wide = (running_->typeCode == 12 || running_->typeCode == 13) && running_->kernelVersion >= 12;
    return afe_->SendRawFrame(sections_[1], wide);
}

int SimController::KV8350SetAutoFrequency(int on) {
    if (!AfeReady(Operation::KV8350SetAutoFrequency)) return 0;
    return afe_->SetAutoFrequency(on);
}

// --- State ---

nlohmann::json SimController::SaveState() {
    // Settles first, so an absence that has already ended is saved as a booted controller.
    Settle();
    nlohmann::json flash = nlohmann::json::object();
    // Only rows written so far are saved, keyed by their decimal row index.
    for (const auto& [index, row] : flash_) flash[std::to_string(index)] = Hex(row);
    nlohmann::json faults = nlohmann::json::array();
    for (const auto& f : faults_) faults.push_back(FaultToJson(f));
    nlohmann::json j{
        {"profile", ProfileToJson(profile_)},
        {"instance", instance_},
        {"unplugged", unplugged_},
        {"vanished", vanished_},
        {"flash", flash},
        {"appValid", appValid_},
        {"parameters", parameters_},
        {"frequencies", frequencies_},
        {"updateRecord", Hex(updateRecord_)},
        {"barcode", Hex(barcode_)},
        {"faults", faults},
        {"counters", {{"firmwareResets", firmwareResets_}, {"dacResets", dacResets_},
                      {"autoCalibrationResets", autoCalibrationResets_}}},
    };
    // Time on this clock does not survive a restart: keep what is left.
    j["absentRemainingMs"] = backAt_ ? nlohmann::json(*backAt_ - std::min(*backAt_, clock_())) : nlohmann::json(nullptr);
    j["forceLoader"] = forceLoader_;
    nlohmann::json sections = nlohmann::json::array();
    for (const auto& s : sections_) sections.push_back(Hex(s));
    j["sections"] = sections;
    // Null for families without an analog front end; LoadState then leaves the rebuilt front end
    // as it is.
    j["afe"] = afe_ ? afe_->Save() : nlohmann::json(nullptr);
    return j;
}

bool SimController::LoadState(const nlohmann::json& j) {
    // Everything is parsed into locals first, so a false return, including one from a caught
    // exception, leaves the controller unchanged.
    try {
        const SimProfile profile = ProfileFromJson(j.at("profile"));
        // The saved profile replaces the current one, but only within the same family.
        if (profile.family != profile_.family) return false;

        std::map<std::uint32_t, FlashRow> flash;
        for (const auto& [key, value] : j.at("flash").items()) {
            const unsigned long index = std::stoul(key);
            // Row indices must fit the 16-bit page and block address space.
            if (index >= 65536) return false;
            FlashRow row;
            if (!FromHex(value.get<std::string>(), row)) return false;
            flash[static_cast<std::uint32_t>(index)] = row;
        }
        std::array<std::uint8_t, kUpdateRecordSize> updateRecord{};
        std::array<std::uint8_t, kBarcodeBlockSize> barcode{};
        if (!FromHex(j.at("updateRecord").get<std::string>(), updateRecord)) return false;
        if (!FromHex(j.at("barcode").get<std::string>(), barcode)) return false;
        const auto parameters = WholeNumbers<std::uint16_t, kParameterWords>(j.at("parameters"));
        const auto frequencies = WholeNumbers<std::uint16_t, kParameterWords>(j.at("frequencies"));
        if (!parameters || !frequencies) return false;
        std::vector<Fault> faults;
        for (const auto& f : j.at("faults")) {
            auto fault = FaultFromJson(f);
            if (!fault) return false;
            faults.push_back(*fault);
        }
        std::array<std::vector<std::uint8_t>, 3> sections;
        const auto& savedSections = j.at("sections");
        if (!savedSections.is_array() || savedSections.size() != 3) return false;
        for (std::size_t i = 0; i < 3; ++i) {
            const auto text = savedSections[i].get<std::string>();
            // An empty text marks a section the saved controller did not have.
            if (text.empty()) continue;
            if (text.size() != kSectionSizes[i] * 2) return false;
            sections[i].resize(kSectionSizes[i]);
            if (!FromHex(text, sections[i])) return false;
        }

        const auto& afeState = j.at("afe");
        if (!afeState.is_null()) {
            // Validates the saved front-end state on a throwaway instance with no sink, so the
            // live afe_ is loaded only after every check has passed.
            AnalogFrontEnd probe(profile.panel, nullptr);
            if (!probe.Load(afeState)) return false;
        }
        const auto instance = j.at("instance").get<std::string>();
        const auto appValid = j.at("appValid").get<bool>();
        const auto& counters = j.at("counters");
        const auto firmwareResets = WholeNumber<std::uint32_t>(counters.at("firmwareResets"));
        const auto dacResets = WholeNumber<std::uint32_t>(counters.at("dacResets"));
        const auto autoCalibrationResets = WholeNumber<std::uint32_t>(counters.at("autoCalibrationResets"));
        if (!firmwareResets || !dacResets || !autoCalibrationResets) return false;
        // Unlike the other keys, forceLoader may be missing and then defaults to false.
        const bool forceLoader = j.value("forceLoader", false);
        const bool unplugged = j.at("unplugged").get<bool>();
        const bool vanished = j.at("vanished").get<bool>();
        const auto& remaining = j.at("absentRemainingMs");
        const bool stillAbsent = !remaining.is_null();
        // When present, 0 stands in for the remaining time, so one check covers both cases.
        const auto remainingMs = stillAbsent ? WholeNumber<std::uint64_t>(remaining) : std::optional<std::uint64_t>(0);
        if (!remainingMs) return false;

        // Everything parsed: rebuild from the profile, then lay the state over it.
        profile_ = profile;
        instance_ = instance;
        // Rebuilding creates a fresh front end for AFE profiles and factory values for everything
        // the file does not carry.
        BuildFactoryMemory();
        if (afe_ && !afeState.is_null()) afe_->Load(afeState);
        flash_ = std::move(flash);
        appValid_ = appValid;
        parameters_ = *parameters;
        frequencies_ = *frequencies;
        updateRecord_ = updateRecord;
        barcode_ = barcode;
        faults_ = std::move(faults);
        for (std::size_t i = 0; i < 3; ++i)
            if (!sections[i].empty() && !sections_[i].empty()) sections_[i] = std::move(sections[i]);
        firmwareResets_ = *firmwareResets;
        dacResets_ = *dacResets;
        autoCalibrationResets_ = *autoCalibrationResets;
        forceLoader_ = forceLoader;
        unplugged_ = unplugged;
        vanished_ = vanished;
        backAt_.reset();
        if (stillAbsent) {
            // Still off the bus: it boots when the remaining time is up.
            mode_ = ControllerMode::Loader;
            running_.reset();
            backAt_ = clock_() + *remainingMs;
        } else {
            // The mode and running identity follow from the restored flash, appValid_ and
            // forceLoader_.
            Boot();
        }
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

}  // namespace overta::sim
