// COVerta8350SuiteApp: the uniformity tool's whole run. It takes the
// single-instance mutex, parses the command line, finds and opens the touch
// controller, runs the one command named (create or dump the uniformity
// table) and ends with that command's result as the exit code.
//
// Exit codes: 0 success (also: no command, no controller, a controller of
// another kind, unreadable firmware parameters, another copy running); -1 a
// failed dump, auto frequency that could not be switched off, or a create
// command without a threshold; -2 a frequency's raw data did not arrive;
// -3 too many points; -4 the table could not be written. On Linux a process
// hands these on as 255..252; the starting tool reads them back as signed.
//
// Choices made here:
// - A create command without "-v" has no threshold: it is refused with -1
//   and a debug line, before the controller is touched.
// - The firmware parameters are read once per run; the geometry totals are
//   computed afresh from the block rather than added to process-wide sums.
// - The scan frequencies taken are the block's count, at most 20 (the table
//   has room for 20 and the block for 20 records).
// - The do-not-touch warning is a service of the front end; it is hidden
//   when the command has finished (the window is destroyed then).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "device/HidBridge.h"
#include "suite/FwGeometry.h"
#include "suite/SuiteServices.h"
#include "parameters/AfeParameterBlock.h"
#include "parameters/AfeSection0Block.h"

namespace overta::suite {

inline constexpr std::uint16_t kControllerVendorId = 0x04E7;
inline constexpr std::uint16_t kControllerProductIds[] = {0x006A, 0x006C, 0x006D};

class COVerta8350SuiteApp;

using SuiteCommandHandler = int (*)(COVerta8350SuiteApp& app, const std::string& arguments);

struct SuiteCommand {
    const char* name;
    bool needsFwParameters;
    SuiteCommandHandler handler;
};

int CreateUniformityTableCommand(COVerta8350SuiteApp& app, const std::string& arguments);
int DumpUniformityTableCommand(COVerta8350SuiteApp& app, const std::string& arguments);

// Looked up by the command index the command line gives.
inline constexpr SuiteCommand SuiteCommandTable[] = {
    {"CreateUniformityTable", true, &CreateUniformityTableCommand},
    {"DumpUniformityTable", false, &DumpUniformityTableCommand},
};

// True when the controller is one this tool is for (the 8350 front end).
bool IsSupportedType(int typeCode);

class COVerta8350SuiteApp {
public:
    explicit COVerta8350SuiteApp(SuiteServices services);
    ~COVerta8350SuiteApp();
    COVerta8350SuiteApp(const COVerta8350SuiteApp&) = delete;
    COVerta8350SuiteApp& operator=(const COVerta8350SuiteApp&) = delete;

    // Runs the whole tool; false: no message loop is to follow.
    bool InitInstance();
    // The command result if it is not 0, else 0.
    int ExitInstance() const { return commandResult_; }

    int FindTouchController();
    void CloseTouchController();
    int ReadFwParameters();

    // Enumeration callback: takes the first collection that is not "&COL06"
    // or "&COL04" (in any case) into the record.
    static int AcceptDevicePath(void* record, const char* devicePath, const char* text, std::uint32_t value1,
                                std::uint32_t value2);

    SuiteServices& Services() { return services_; }
    device::HidHandle Handle() const { return handle_; }
    int TypeCode() const { return typeCode_; }
    const device::HidDeviceRecord& Record() const { return record_; }
    const AfeParameterBlock& Block() const { return block_; }
    const AfeSection0Block& Section0() const { return section0_; }
    const FwGeometry& Geometry() const { return geometry_; }
    const std::string& ModelName() const { return modelName_; }
    const std::string& TypeName() const { return typeName_; }
    const std::string& VersionName() const { return versionName_; }

private:
    void Box(const char* text, const char* caption, platform::BoxIcon icon = platform::BoxIcon::None);

    SuiteServices services_;
    device::HidDeviceRecord record_{};
    device::HidHandle handle_ = nullptr;
    std::uint8_t typeCode_ = 0;
    std::string modelName_;
    std::string typeName_;
    std::string versionName_;
    AfeParameterBlock block_{};
    AfeSection0Block section0_{};
    FwGeometry geometry_{};
    int commandResult_ = 0;
};

}  // namespace overta::suite
