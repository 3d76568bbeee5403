/*
 * Runs the tool once: InitInstance takes the named mutex, builds an argv from the stored arguments
 * for the command-line parser, opens the controller and runs one entry of SuiteCommandTable, whose
 * int result becomes commandResult_ and so the exit code. FindTouchController fills record_
 * through AcceptDevicePath, opens the device in passthrough mode and caches its type code and name
 * strings. ReadFwParameters fills block_, geometry_ and section0_, which the create command reads
 * through the accessors. Each command function builds a CUniformityTable on the open handle, runs
 * its steps in order and puts the controller back in normal mode before the table is destroyed.
 */
#include "suite/SuiteApp.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstdlib>
#include <vector>

#include "platform/NamedMutex.h"
#include "suite/CreateSwitches.h"
#include "shared/SuiteCommandLineInfo.h"
#include "shared/TextCase.h"
#include "suite/UniformityTable.h"
#include "parameters/AfeDeviceIo.h"

namespace overta::suite {

namespace {

// Prefix for this file's debug lines, the same text UniformityTable.cpp uses.
constexpr const char* kDebugPrefix = "[oVerta8350Suite] ";
// AcceptDevicePath compares these against the upper-cased device path, so "&col06" in a path is
// refused as well.
constexpr const char* kSkippedCollections[] = {"&COL06", "&COL04"};
// The same six codes are the cases CUniformityTable's constructor switches on to choose the table
// layout.
constexpr int kSupportedTypes[] = {10, 11, 12, 13, 18, 20};
}  // namespace

// A linear search of kSupportedTypes: 12 gives true and 14 gives false.
bool IsSupportedType(int typeCode) {
    return std::find(std::begin(kSupportedTypes), std::end(kSupportedTypes), typeCode) != std::end(kSupportedTypes);
}

// SuiteServices holds references, so the moved-in copy still refers to the caller's bridge, loop,
// boxes, debug output and warning.
COVerta8350SuiteApp::COVerta8350SuiteApp(SuiteServices services) : services_(std::move(services)) {}

// Closes a handle that is still open, without first switching back to normal mode as
// CloseTouchController does.
COVerta8350SuiteApp::~COVerta8350SuiteApp() {
    if (handle_ != nullptr) services_.bridge.CloseHIDDevice(handle_);
}

void COVerta8350SuiteApp::Box(const char* text, const char* caption, platform::BoxIcon icon) {
    services_.boxes.Show(nullptr, text, caption, platform::BoxButtons::Ok, icon);
}

// Returns false on every path. The exit code comes from commandResult_, which stays 0 on the early
// returns because no handler has run.
bool COVerta8350SuiteApp::InitInstance() {
    // Held until the run ends; the kernel frees it however the process ends.
    platform::NamedMutex mutex(services_.mutexName);
    if (mutex.AlreadyExisted()) {
        Box("oVerta8350Suite is already running", "Warning!");
        return false;
    }

    CCustomCommandLineInfo info;
    // The parser expects the program name first, and services_.arguments holds only what follows
    // it. The c_str pointers stay valid while the vector is not changed.
    std::vector<const char*> argv{"oVerta8350Suite"};
    for (const auto& argument : services_.arguments) argv.push_back(argument.c_str());
    platform::ParseCommandLine(static_cast<int>(argv.size()), argv.data(), info);

    if (!FindTouchController()) {
        Box("Can't find the Touch Controller!", "Warning", platform::BoxIcon::Error);
        return false;
    }

    // An index outside SuiteCommandTable runs no command and leaves the exit code 0, but the
    // warning is still hidden and the controller still closed.
    const int index = info.CommandIndex();
    if (index >= 0 && index < static_cast<int>(std::size(SuiteCommandTable))) {
        const SuiteCommand& command = SuiteCommandTable[index];
        // Only entries marked needsFwParameters read the firmware sections. On a failed read the
        // handle is closed without restoring normal mode.
        if (command.needsFwParameters && !ReadFwParameters()) {
            Box("Read FW Parameter Fail !!", "ERROR");
            services_.bridge.CloseHIDDevice(handle_);
            handle_ = nullptr;
            return false;
        }
        commandResult_ = command.handler(*this, info.ArgumentString());
    }
    services_.warning.Hide();
    CloseTouchController();
    return false;
}

// context is the HidDeviceRecord handed to the enumerate calls. Returning 0 refuses the
// collection; returning 1 stores its path and the two numbers.
int COVerta8350SuiteApp::AcceptDevicePath(void* context, const char* devicePath, const char*, std::uint32_t value1,
                                          std::uint32_t value2) {
    if (context == nullptr || devicePath == nullptr) return 0;
    const std::string upper = UpperCase(devicePath);
    for (const char* skipped : kSkippedCollections)
        if (upper.find(skipped) != std::string::npos) return 0;
    auto* record = static_cast<device::HidDeviceRecord*>(context);
    record->SetPath(devicePath);
    record->number1 = value1;
    record->number2 = value2;
    return 1;
}

// Closes any earlier handle and clears record_'s path, so HasPath afterwards reflects only this
// search. Returns 1 when a supported controller is open and 0 otherwise.
int COVerta8350SuiteApp::FindTouchController() {
    auto& bridge = services_.bridge;
    if (handle_ != nullptr) {
        bridge.CloseHIDDevice(handle_);
        handle_ = nullptr;
    }
    record_.SetPath("");
    bridge.EnumerateKnownHidDevices(&record_, &AcceptDevicePath);
    // Known devices are tried first; after that, each product id is tried only while no path has
    // been found.
    for (std::uint16_t productId : kControllerProductIds) {
        if (record_.HasPath()) break;
        bridge.EnumerateHidDevices(kControllerVendorId, productId, &record_, &AcceptDevicePath);
    }
    if (!record_.HasPath()) {
        handle_ = nullptr;
        return 0;
    }
    handle_ = bridge.OpenHIDDevice(record_);
    // Passthrough is set before any query. GetDevType's result is narrowed to 8 bits before the
    // supported-type check.
    bridge.KV8350SetWorkingMode(handle_, kModePassthrough);
    typeCode_ = static_cast<std::uint8_t>(bridge.GetDevType(handle_, record_));
    // An unsupported type shows its own box and returns 0, so InitInstance then also shows its
    // not-found box.
    if (!IsSupportedType(typeCode_)) {
        Box("This Tool Only For KORU Controller - KV8350 !!", "ERROR");
        bridge.CloseHIDDevice(handle_);
        handle_ = nullptr;
        return 0;
    }
    if (handle_ == nullptr) return 0;
    // The buffer is zeroed again before each query so that a shorter name does not end with the
    // previous name's tail.
    std::array<char, device::kDevTextBufferSize> text{};
    bridge.GetDevModelName(handle_, text.data());
    modelName_ = text.data();
    text.fill(0);
    bridge.GetDevTypeName(handle_, text.data());
    typeName_ = text.data();
    text.fill(0);
    bridge.GetDevVersionName(handle_, text.data());
    versionName_ = text.data();
    return 1;
}

// Does nothing when no handle is open; otherwise it restores normal mode and nulls handle_, so the
// destructor will not close it again.
void COVerta8350SuiteApp::CloseTouchController() {
    if (handle_ == nullptr) return;
    services_.bridge.KV8350SetWorkingMode(handle_, kModeNormal);
    services_.bridge.CloseHIDDevice(handle_);
    handle_ = nullptr;
}

// Both sections are read and decoded even after a failure, so block_ and section0_ may hold data
// from short reads. The result is 1 only when both reads return their full size and GeometryOf
// accepts the block; otherwise geometry_ keeps its previous value.
int COVerta8350SuiteApp::ReadFwParameters() {
    auto& bridge = services_.bridge;
    bool valid = true;
    AfeBlockBytes blockBytes{};
    if (bridge.KV8350ReadSection(handle_, kAfeBlockSectionNumber, 0, kAfeBlockSize, blockBytes.data()) !=
        static_cast<int>(kAfeBlockSize))
        valid = false;
    block_ = DecodeAfeParameterBlock(blockBytes);
    if (valid) {
        const auto geometry = GeometryOf(block_);
        if (geometry) {
            geometry_ = *geometry;
        } else {
            valid = false;
        }
    }
    Section0Bytes section0Bytes{};
    if (bridge.KV8350ReadSection(handle_, kSection0Number, 0, kSection0Size, section0Bytes.data()) !=
        static_cast<int>(kSection0Size))
        valid = false;
    section0_ = DecodeAfeSection0Block(section0Bytes);
    return valid ? 1 : 0;
}

// The steps short-circuit: the first failure among Prepare, AcquireRawData and CreateTable stops
// the rest. Prepare shows no box of its own; the later two each show one.
int CreateUniformityTableCommand(COVerta8350SuiteApp& app, const std::string& arguments) {
    SuiteServices& services = app.Services();
    const CreateSwitches switches = ReadCreateSwitches(arguments);
    if (!switches.threshold) {
        services.debug.Write(std::string(kDebugPrefix) + "No uniformity threshold (-v) given\r\n");
        return kErrorFailed;
    }
    const int threshold = *switches.threshold;
    const bool showWarning = switches.showWarning;
    const bool writeLog = switches.writeLog;

    int result = 0;
    const int frequencies = static_cast<int>(app.Block().Frequencies());
    {
        CUniformityTable table(services, app.Handle(), app.TypeCode(), writeLog);
        if (!table.Prepare(app.Geometry().txTotal, app.Geometry().rxTotal, showWarning, app.Section0(), app.Block())) {
            result = kErrorFailed;
        } else if (!table.AcquireRawData(frequencies)) {
            services.boxes.Show(nullptr, "Calculate Uniformity Table Fail !!", "ERROR", platform::BoxButtons::Ok,
                                platform::BoxIcon::None);
            result = kErrorFailed;
        } else if (!table.CreateTable(frequencies, threshold)) {
            services.boxes.Show(nullptr, "Download Uniformity Table Fail !!", "ERROR", platform::BoxButtons::Ok,
                                platform::BoxIcon::None);
            result = kErrorFailed;
        }
        services.bridge.KV8350SetWorkingMode(app.Handle(), kModeNormal);
        // The table's own code says more when a step set one; a failure that
        // set none (the preparation's) stays -1, so that the caller never
        // reads a create that stored nothing as a success.
        if (result < 0 && table.ErrorCode() != 0) result = table.ErrorCode();
    }
    return result;
}

// Needs no firmware parameters. It fails only when DumpTable's read comes back short; a file that
// cannot be created or written produces only debug lines.
int DumpUniformityTableCommand(COVerta8350SuiteApp& app, const std::string&) {
    SuiteServices& services = app.Services();
    int result = 0;
    {
        CUniformityTable table(services, app.Handle(), app.TypeCode(), false);
        if (!table.DumpTable()) {
            services.boxes.Show(nullptr, "Dump Uniformity Table Fail !!", "ERROR", platform::BoxButtons::Ok,
                                platform::BoxIcon::None);
            result = kErrorFailed;
        }
        services.bridge.KV8350SetWorkingMode(app.Handle(), kModeNormal);
    }
    return result;
}

}  // namespace overta::suite
