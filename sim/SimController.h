// SimController: one simulated touch controller, pure logic on an injected
// clock. It stands behind every device backend that has no hardware: the
// ovsim service serves it over a socket, InProcessBridge calls it directly in
// tests. Each device-library operation is a method of the same name without
// the handle; results are nonzero on success as in the library.
//
// Modes and re-enumeration
//   Application mode reports the identity of the firmware in flash (decoded
//   from its identity rows, see FirmwareConvention.h) and the profile's type
//   name, interface record and device string. Loader mode reports the
//   profile's loader type code and loader model text. Every reset (DevMCUReset,
//   the Reset control, a vanish fault that returns) takes the controller off
//   the bus for the profile's absentMs; it comes back in application mode when
//   the application is valid and flash holds a complete identity, else in its
//   loader. The application is valid on a factory controller, is invalidated
//   by DevIAPInvalidAppInfo and by DevIAPEraseFlash, and becomes valid again
//   only by a passing binary CRC check. While absent every operation fails.
//   Session() counts departures; a backend ties each open handle to the
//   session it was opened in, so a handle dies with its session.
//
// Loader rules (all fail outside loader mode unless noted)
//   - DevIAPQueryLoaderReady: ready.
//   - DevIAPEraseFlash: the whole flash reads 0xFF afterwards.
//   - DevIAPWriteBlock(page, block, length, checksum, data[32]): refused before
//     an erase since the last boot, for length 0 or above 32, and when checksum
//     differs from RecordChecksum8 = (0x55 + sum of the 32 data bytes) mod 256.
//     The first `length` bytes land in flash row (page << 8 | block); the rest
//     of that row keeps what it held.
//   - DevIAPCheckBinaryCRC / ...Ex: CRC per FirmwareConvention.h over the code
//     area the length stands for in this loader's unit; passing marks the
//     application valid.
//   - DevIAPSetLockKey: with a profile lock key, invalidation is refused until
//     the same key (exact bytes) was set since the last boot; a wrong key fails.
//     Works in both modes. DevIAPInvalidAppInfo works in both modes.
//   - DevMCUReset: works in both modes.
//
// Memory (application mode; kept across resets and in the saved state)
//   Parameter word table (indices 0..255, check word at 255 over 64..254),
//   frequency table 122 (0..254, check word at 255), the 52-byte update
//   record, the 64-byte barcode block, and for analog-front-end families the
//   parameter sections 0 (512 bytes), 1 (2048) and 2 (6144). A fresh controller
//   has valid check words everywhere. ResetDevFirmware restarts the firmware
//   without leaving the bus; when the parameter table's check word does not
//   match its words, the firmware restores the factory table then (this is
//   what a parameter reset relies on). Section writes require working mode
//   0x8001 (parameter write); reads work in any working mode.
//
// Faults
//   A fault names an operation (or any) and counts that operation's calls
//   from the moment it is injected: FailAlways, FailNext (the next N calls),
//   FailFrom (call N and every later one), VanishAt (call N fails and the
//   controller leaves the bus, back after returnAfterMs or never), and
//   StayInLoader (the next reset out of loader mode comes back in loader mode
//   whatever flash holds). Faults are part of the saved state.
//
// Threads: none inside. A SimController is not thread-safe; its owner
// serialises calls.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "sim/FirmwareConvention.h"
#include "sim/SimProfile.h"

namespace overta::sim {

class AnalogFrontEnd;

// Monotonic milliseconds.
using MonotonicClock = std::function<std::uint64_t()>;

enum class ControllerMode { Application, Loader };

// Every operation a fault can name: the device-library operation names.
enum class Operation {
    OpenHIDDevice, GetDevType,
    GetDevModelName, GetDevTypeName, GetDevVersionName, GetDevModelNameEx, GetDevString,
    GetDevInterfaceInfo, GetDevFirmwareInfo, DevVerifyFirmware, SetDevModeFlag,
    DevIAPQuerySupport, DevIAPQueryVersion,
    DevIAPQueryLoaderReady, DevIAPEraseFlash, DevIAPInvalidAppInfo, DevIAPSetLockKey,
    DevIAPWriteBlock, DevIAPCheckBinaryCRC, DevIAPCheckBinaryCRCEx, DevMCUReset,
    SetDevReportMode, ResetDevFirmware, DevResetAutoCalibration, DevResetDAC,
    DevWriteUpdateRecord, DevGetBarcodeInfo, DevSaveBarcodeInfo,
    DevReadParameter, DevWriteParameter, DevReadTableWord, DevWriteTableWord,
    KV8350SetWorkingMode, KV8350ReadRegister, KV8350WriteRegister, KV8350ReadSection,
    KV8350WriteSection, KV8350TriggerScan, KV8350SetFrequency, KV8350SoftRestart,
    KV8350RunCalibration4, KV8350SelectFreqIndex, KV8350RequestRawData, KV8350SetAutoFrequency,
    Count
};
std::string_view OperationName(Operation operation);
std::optional<Operation> OperationFromName(std::string_view name);

struct Fault {
    enum class Kind { FailAlways, FailNext, FailFrom, VanishAt, StayInLoader };
    Kind kind = Kind::FailAlways;
    std::optional<Operation> operation;          // nullopt: every operation
    std::uint32_t count = 0;                     // N of FailNext, FailFrom, VanishAt
    std::optional<std::uint64_t> returnAfterMs;  // VanishAt: nullopt = never returns
    std::uint32_t callsSeen = 0;                 // calls counted since injection
};

// One enumerated HID collection of the controller.
struct CollectionInfo {
    std::string path;
    std::string text;
    std::uint32_t number1 = 0;
    std::uint32_t number2 = 0;
    std::uint16_t word1 = 0;
    std::uint16_t word2 = 0;
};

constexpr std::size_t kReportSize = 64;
using Report = std::array<std::uint8_t, kReportSize>;

// The type report: [2] 0x36, [3] 0x7C, [4] mode code. The controllers of the
// families the mode codes describe (6100, 6600, 6800, and "not identified")
// send it with each answer to GetDevType; the mode code always stands for the
// type code GetDevType returns. Other families (3400, type 9, the analog
// front-end families, whose loader codes the update tool refines by the
// model text) never send one, so a report cannot undo a refinement.
constexpr std::uint8_t kTypeReportCode1 = 0x36;
constexpr std::uint8_t kTypeReportCode2 = 0x7C;
constexpr std::size_t kTypeReportCode1At = 2;
constexpr std::size_t kTypeReportCode2At = 3;
constexpr std::size_t kTypeReportModeAt = 4;
// The mode code the type report carries for a type code, if it has one.
std::optional<std::uint8_t> TypeReportMode(int typeCode);

constexpr std::size_t kUpdateRecordSize = 52;
constexpr std::size_t kBarcodeBlockSize = 64;
constexpr std::size_t kBarcodeSaveMax = 60;
constexpr std::size_t kDevTextSize = 64;
constexpr std::size_t kFirmwareInfoSize = 7;
constexpr std::size_t kParameterWords = 256;
constexpr int kFrequencyTableId = 122;
constexpr std::array<std::size_t, 3> kSectionSizes{512, 2048, 6144};

class SimController {
public:
    // `instance` names the controller in its device paths (default: the
    // profile name); ovsim gives every served controller a distinct one.
    SimController(SimProfile profile, MonotonicClock clock, std::string instance = {});
    ~SimController();
    SimController(const SimController&) = delete;
    SimController& operator=(const SimController&) = delete;

    // --- Bus ---
    bool Present();
    std::uint64_t Session() const { return session_; }
    std::vector<CollectionInfo> Collections() const;
    bool Known() const { return profile_.known; }
    std::uint16_t VendorId() const { return profile_.vendorId; }
    std::uint16_t ProductId() const { return profile_.productId; }
    const SimProfile& Profile() const { return profile_; }
    const std::string& Instance() const { return instance_; }

    // Told synchronously whenever the controller leaves the bus.
    using DepartureListener = std::function<void()>;
    int AddDepartureListener(DepartureListener listener);
    void RemoveDepartureListener(int id);

    // Input reports produced by the last operations, oldest first.
    std::vector<Report> TakeReports();

    // --- Controls (ovsim's unplug, plug, reset, fault) ---
    void Unplug();                 // leaves the bus until Plug
    void Plug();                   // back at once, booting from flash
    void Reset();                  // as DevMCUReset, without a fault count
    // Leaves the bus now, as a controller whose cable is pulled or whose
    // power dips: back after returnAfterMs (booting from flash, so in its
    // loader when the application is not valid) or, with nullopt, only on Plug.
    void Vanish(std::optional<std::uint64_t> returnAfterMs);
    void InjectFault(const Fault& fault);
    void ClearFaults();
    const std::vector<Fault>& Faults() const { return faults_; }

    // --- Inspection (show, tests) ---
    // These three bring the controller up to the clock's time first.
    ControllerMode Mode();
    int CurrentTypeCode();
    std::optional<FirmwareIdentity> RunningIdentity();
    bool ApplicationValid() const { return appValid_; }
    std::optional<FirmwareIdentity> FlashIdentity() const;
    const std::map<std::uint32_t, FlashRow>& Flash() const { return flash_; }
    std::span<const std::uint8_t> Section(int section) const;
    std::uint16_t ParameterWord(int index) const { return parameters_.at(static_cast<std::size_t>(index)); }
    std::uint16_t FrequencyWord(int index) const { return frequencies_.at(static_cast<std::size_t>(index)); }
    const std::array<std::uint8_t, kUpdateRecordSize>& UpdateRecord() const { return updateRecord_; }
    const std::array<std::uint8_t, kBarcodeBlockSize>& Barcode() const { return barcode_; }
    std::uint8_t ReportMode() const { return reportMode_; }
    std::uint16_t WorkingMode() const { return workingMode_; }
    std::uint32_t CallCount(Operation operation) const;
    AnalogFrontEnd* Afe() { return afe_.get(); }

    // --- State for the ovsim state folder ---
    nlohmann::json SaveState();
    // Restores what SaveState wrote; false (and nothing changed) when the
    // json is malformed or belongs to another family.
    bool LoadState(const nlohmann::json& state);

    // --- Device operations ---
    int OpenHIDDevice();
    int GetDevType();
    int GetDevModelName(std::span<char> buffer);
    int GetDevTypeName(std::span<char> buffer);
    int GetDevVersionName(std::span<char> buffer);
    int GetDevModelNameEx(std::span<char> buffer, int selector);
    int GetDevString(int index, std::span<char> buffer);
    int GetDevInterfaceInfo(std::span<std::uint8_t> record);
    int GetDevFirmwareInfo(std::array<std::uint8_t, kFirmwareInfoSize>& info);
    int DevVerifyFirmware(std::span<std::uint8_t> buffer);
    int SetDevModeFlag(std::uint8_t flag);
    int DevIAPQuerySupport();
    int DevIAPQueryVersion(std::uint8_t& major, std::uint8_t& minor);

    int DevIAPQueryLoaderReady();
    int DevIAPEraseFlash();
    int DevIAPInvalidAppInfo();
    int DevIAPSetLockKey(std::string_view key);
    int DevIAPWriteBlock(std::uint8_t page, std::uint8_t block, std::uint8_t length, std::uint8_t checksum,
                         std::span<const std::uint8_t, kFlashRowSize> data);
    int DevIAPCheckBinaryCRC(std::uint16_t codeLength, std::uint16_t crc);
    int DevIAPCheckBinaryCRCEx(std::uint32_t value, std::uint16_t crc);
    int DevMCUReset();

    int SetDevReportMode(std::uint8_t mode);
    int ResetDevFirmware();
    int DevResetAutoCalibration();
    int DevResetDAC();
    int DevWriteUpdateRecord(std::span<const std::uint8_t, kUpdateRecordSize> record);
    int DevGetBarcodeInfo(std::span<std::uint8_t> buffer);
    int DevSaveBarcodeInfo(std::span<const std::uint8_t> data);
    int DevReadParameter(int index, std::uint16_t& word);
    int DevWriteParameter(int index, std::uint16_t word);
    int DevReadTableWord(int table, int index, std::uint16_t& word);
    int DevWriteTableWord(int table, int index, std::uint16_t word);

    int KV8350SetWorkingMode(std::uint16_t mode);
    int KV8350ReadRegister(std::uint8_t chip, std::uint16_t address, std::span<std::uint8_t> buffer);
    int KV8350WriteRegister(std::uint8_t chip, std::uint16_t address, std::span<const std::uint8_t> data);
    // Bytes read, 0 on failure; a read past the section's end is cut there.
    int KV8350ReadSection(std::uint8_t section, std::uint16_t offset, std::span<std::uint8_t> buffer);
    int KV8350WriteSection(std::uint8_t section, std::uint16_t offset, std::span<const std::uint8_t> data, int flag);
    int KV8350TriggerScan(std::uint8_t selector1, std::uint8_t selector2);
    int KV8350SetFrequency(std::uint8_t code, std::uint8_t& status);
    int KV8350SoftRestart(std::uint16_t mode);
    int KV8350RunCalibration4(int mode);
    int KV8350SelectFreqIndex(std::span<std::uint8_t> reply, int index);
    int KV8350RequestRawData(int kind);
    int KV8350SetAutoFrequency(int on);

private:
    bool Admit(Operation operation);   // presence, faults and call counts
    void Depart(std::optional<std::uint64_t> absentFor);
    void Boot();
    void Settle();
    void BuildFactoryMemory();
    bool IsAfeFamily() const;
    bool AfeReady(Operation operation);
    bool CheckCode(std::uint64_t codeBytes, std::uint16_t crc);
    void RestoreParametersIfInvalid();
    void ConsumeStayInLoader();

    SimProfile profile_;
    MonotonicClock clock_;
    std::string instance_;

    // bus
    bool unplugged_ = false;
    bool vanished_ = false;              // gone for good until Plug or Reset
    std::optional<std::uint64_t> backAt_;  // absent until this time
    std::uint64_t session_ = 0;
    std::map<int, DepartureListener> departureListeners_;
    int nextListenerId_ = 1;
    std::vector<Report> reports_;

    // firmware and loader
    ControllerMode mode_ = ControllerMode::Application;
    std::map<std::uint32_t, FlashRow> flash_;   // absent rows read 0xFF
    bool appValid_ = true;
    bool erasedSinceBoot_ = false;
    bool keyAccepted_ = false;
    std::optional<FirmwareIdentity> running_;
    std::uint8_t modeFlag_ = 0;
    bool forceLoader_ = false;          // the next boot stays in the loader

    // memory
    std::array<std::uint16_t, kParameterWords> parameters_{};
    std::array<std::uint16_t, kParameterWords> frequencies_{};
    std::array<std::uint16_t, kParameterWords> factoryParameters_{};
    std::array<std::uint8_t, kUpdateRecordSize> updateRecord_{};
    std::array<std::uint8_t, kBarcodeBlockSize> barcode_{};
    std::array<std::vector<std::uint8_t>, 3> sections_;
    std::uint8_t reportMode_ = 1;
    std::uint16_t workingMode_ = 0;
    std::uint32_t firmwareResets_ = 0;
    std::uint32_t dacResets_ = 0;
    std::uint32_t autoCalibrationResets_ = 0;

    std::vector<Fault> faults_;
    std::array<std::uint32_t, static_cast<std::size_t>(Operation::Count)> calls_{};
    std::unique_ptr<AnalogFrontEnd> afe_;
};

}  // namespace overta::sim
