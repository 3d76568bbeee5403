// Finding, opening and identifying the attached controller, and following its
// removal.
#include "updater/page/UpdatePage.h"

#include "shared/TextCase.h"
#include "shared/TextFormat.h"
#include "parameters/AfeDeviceIo.h"
#include "updater/page/TypeCodes.h"

#include <cstdio>
#include <cstring>

namespace overta::page {

namespace {

// A vendor and product id pair handed to the bridge's per-id HID enumeration.
struct ListedId {
    std::uint16_t vendor;
    std::uint16_t product;
};
// The vendor and product ids searched, in this order, when the library's own
// list of known devices holds no controller.
constexpr ListedId kListedIds[] = {{0x20AC, 0x0E01}, {0x20AC, 0x0E02}, {0x20AC, 0x0F01}, {0x04E7, 0x006E},
                                   {0x04E7, 0x006F}, {0x04E7, 0x006A}, {0x04E7, 0x006C}, {0x04E7, 0x006D}};

// The controller's own HID collection among those of the composite device.
constexpr const char* kPreferredCollection = "&COL03";
// A path is accepted when its upper-cased form names either collection, so the preferred one is
// not required.
constexpr const char* kFallbackCollection = "&COL02";

// The type-report handler's codes and the mode codes it maps.
constexpr std::uint8_t kTypeReportCode1 = 0x36;
// OnTypeReport handles only reports whose bytes 2 and 3 equal these codes, and the same pair is
// given to RegisterReportHandler.
constexpr std::uint8_t kTypeReportCode2 = 0x7C;

// Set before the firmware info is read, and replaced by kWorkingModeNormal once every application
// read is done.
constexpr std::uint16_t kWorkingModeParameters = 0x8000;
constexpr std::uint16_t kWorkingModeNormal = 0;
// The edge-difference references E0..E3 in the parameter block: 8 bytes.
constexpr std::size_t kEdgeReferencesAt = 0x052;
constexpr std::size_t kEdgeReferenceBytes = 8;
// Offsets in the GetDevInterfaceInfo record: byte 10 picks the host interface name, and byte 1 is
// shown in decimal as the touch support.
constexpr std::size_t kInterfaceHostByte = 10;
constexpr std::size_t kInterfaceTouchByte = 1;

// A device text buffer as a string: up to its first NUL, and never past the
// buffer even when the device filled every byte.
std::string BufferText(const char (&buffer)[device::kDevTextBufferSize]) {
    return std::string(buffer, strnlen(buffer, sizeof buffer));
}

const char* HostInterfaceName(std::uint8_t code) {
    switch (code) {
        case device::kInterfaceUsb: return "USB";
        case device::kInterfaceUart: return "UART";
        case device::kInterfaceI2c: return "I2C";
        // Any code other than USB, UART or I2C, unexpected ones included, reads "Combo".
        default: return "Combo";
    }
}

// The loader's model text tells which family it belongs to.
std::int32_t RefineLoaderCode(const std::string& model, std::int32_t code) {
    // Matches substrings, so extra text around a model name still counts. The first matching test
    // decides; for example, "P6800-8350" turns code 3 into 14. A model naming none keeps the code
    // it came with.
    const auto has = [&](const char* part) { return model.find(part) != std::string::npos; };
    if (has("P6800-8350") || has("P6810-8350")) return 14;
    if (has("P6820-8350")) return 16;
    if (has("P3400-8350") || has("P3410-8350")) return 15;
    if (has("P8620-8350")) return 19;
    if (has("P4500-8350")) return 21;
    return code;
}

}  // namespace

// --- enumeration callbacks and the type report ---

bool CUpdatePage::AcceptDevice(const char* path, const char* text, std::uint32_t number1, std::uint32_t number2) {
    Debug("[oVertaUpdate] Find HID Device\n");
    // The path is read no further than kHidPathBytes even when the library gives no terminator
    // within that length.
    const std::string asGiven(path, strnlen(path, device::kHidPathBytes));
    Debug(asGiven);
    const std::string upper = UpperCase(asGiven);
    // Paths of other collections of the composite device are refused, which leaves deviceRecord_
    // as it was.
    if (upper.find(kPreferredCollection) == std::string::npos && upper.find(kFallbackCollection) == std::string::npos)
        return false;
    // An accepted path replaces any earlier one. IdentifyController stops going through the listed
    // ids once a path is set.
    deviceRecord_.SetPath(asGiven);
    // The library's descriptive text is read no further than a path could be.
    deviceText_ = text != nullptr ? std::string(text, strnlen(text, device::kHidPathBytes)) : std::string();
    deviceRecord_.number1 = number1;
    deviceRecord_.number2 = number2;
    return true;
}

// Callback for EnumerateKnownHidDevicesEx; context is the page passed as this. It returns 1 to
// accept and 0 to refuse, and stores word1 and word2 only for an accepted device.
int CUpdatePage::AcceptKnownDevice(void* context, const char* path, const char* text, std::uint32_t number1,
                                   std::uint32_t number2, std::uint16_t word1, std::uint16_t word2) {
    auto* page = static_cast<CUpdatePage*>(context);
    if (!page->AcceptDevice(path, text, number1, number2)) return 0;
    page->deviceRecord_.word1 = word1;
    page->deviceRecord_.word2 = word2;
    return 1;
}

// Callback for the per-id enumeration. It supplies no word fields and only accepts or refuses the
// path.
int CUpdatePage::AcceptListedDevice(void* context, const char* path, const char* text, std::uint32_t number1,
                                    std::uint32_t number2) {
    return static_cast<CUpdatePage*>(context)->AcceptDevice(path, text, number1, number2) ? 1 : 0;
}

void CUpdatePage::OnTypeReport(void* context, std::uintptr_t, const std::uint8_t* report, std::size_t length) {
    // Byte 4 holds the mode, so a report shorter than five bytes carries nothing to map.
    if (report == nullptr || length < 5) return;
    if (report[2] != kTypeReportCode1 || report[3] != kTypeReportCode2) return;
    std::int32_t code;
    // Maps the mode byte to a type code; for example, mode 5 or 7 gives 3. Mode 0 gives -1, which
    // IdentifyController sends to IdentifyUnknownMode. An unlisted mode returns without touching
    // the stored code.
    switch (report[4]) {
        case 0: code = -1; break;
        case 1: code = 2; break;
        case 2: code = 4; break;
        case 3: code = 1; break;
        case 4: code = 5; break;
        case 5: case 7: code = 3; break;
        case 6: case 8: code = 6; break;
        default: return;
    }
    static_cast<CUpdatePage*>(context)->info_.typeCode.store(code);
}

// --- identification ---

bool CUpdatePage::IdentifyController() {
    auto& bridge = services_.bridge;
    // Starting from placeholders means an early false return shows none of a previous controller's
    // values.
    info_.SetPlaceholders();
    // A handle from an earlier identification is closed before searching, so only one handle is
    // open at a time.
    if (deviceHandle_ != nullptr) {
        bridge.CloseHIDDevice(deviceHandle_);
        deviceHandle_ = nullptr;
    }
    // An empty path means nothing has been found yet; the callbacks set it, and the search below
    // tests it.
    deviceRecord_.SetPath("");

    // The library's list of known devices is tried first. The listed ids are then tried one at a
    // time, and only while no path has been accepted.
    bridge.EnumerateKnownHidDevicesEx(this, &CUpdatePage::AcceptKnownDevice);
    for (const auto& id : kListedIds) {
        if (deviceRecord_.HasPath()) break;
        bridge.EnumerateHidDevices(id.vendor, id.product, this, &CUpdatePage::AcceptListedDevice);
    }
    if (!deviceRecord_.HasPath()) return false;

    Debug("[oVertaUpdate] EnumerateHidDevices...OK\r\n");
    Debug(deviceRecord_.Path());
    Debug("\r\n");

    deviceHandle_ = bridge.OpenHIDDevice(deviceRecord_);
    // The earlier registration is removed before a new one is made, so the type-report handler is
    // never registered twice.
    bridge.UnregisterReportHandler(deviceHandle_, reportRegistration_);
    reportRegistration_ =
        bridge.RegisterReportHandler(deviceHandle_, kTypeReportCode1, kTypeReportCode2, this, &CUpdatePage::OnTypeReport);
    type9Mark_ = false;
    info_.typeCode.store(bridge.GetDevType(deviceHandle_, deviceRecord_));
    // For type code 9, the mode flag is written 0 and then 1, followed by a one-second wait before
    // the version and support queries.
    if (info_.typeCode.load() == 9) {
        type9Mark_ = true;
        std::uint8_t flag = 0;
        bridge.SetDevModeFlag(deviceHandle_, &flag);
        flag = 1;
        bridge.SetDevModeFlag(deviceHandle_, &flag);
        services_.loop.Sleep(1000);
    }
    if (deviceHandle_ == nullptr) {
        Debug("[oVertaUpdate] PadFlsaher : OpenHIDDevice...FAIL\r\n");
        return false;
    }

    std::uint8_t major = 0, minor = 0;
    if (bridge.DevIAPQueryVersion(deviceHandle_, &major, &minor) == 0) {
        Debug("[oVertaUpdate] DevIAPQueryVersion Fail!\r\n");
        // The box appears only when automatic retry is off; with retry on, the failure goes only
        // to the debugger and the update log.
        if (settings_.AutoRetry == 0)
            Box("Query Loader Version Fail!\r\nPlease try again.", "Error!", platform::BoxButtons::Ok,
                platform::BoxIcon::Warning);
        updateLog_ += "[oVertaUpdate] Query Loader Version Fail!\r\n";
        // The reset closes the handle and restores placeholders, so a failed query leaves no open
        // device behind.
        ResetControllerInfo();
        return false;
    }
    Debug("[oVertaUpdate] DevIAPQueryVersion Success!\r\n");
    info_.loaderMajor = Format(" %d ", major);
    info_.loaderMinor = Format(" %d ", minor);

    if (bridge.DevIAPQuerySupport(deviceHandle_) == 0) {
        Debug("[oVertaUpdate] DevIAPQuerySupport Fail!\r\n");
        info_.iapSupport = " Disable ";
        ResetControllerInfo();
        updateLog_ += "[oVertaUpdate] Query Loader status Fail!\r\nPlease try again.\r\n";
        return false;
    }
    Debug("[oVertaUpdate] DevIAPQuerySupport Success!\r\n");
    info_.iapSupport = " Enable ";

    // Loaded after the queries, since typeCode is also written by OnTypeReport.
    const std::int32_t code = info_.typeCode.load();
    // Application and loader codes each get their own identification, and -1 tries the
    // unknown-mode queries. Any other code passes with only the loader fields filled.
    if (IsApplicationCode(code)) {
        if (!IdentifyApplication(code)) return false;
    } else if (IsOpeningLoaderCode(code)) {
        if (!IdentifyLoader(code)) return false;
    } else if (code == -1) {
        IdentifyUnknownMode();
    }

    // The removal listener is installed only after a successful identification and only when PnP
    // support is on.
    if (settings_.SupportPnP != 0) RegisterRemovalNotification();
    DoDataExchange();
    return true;
}

bool CUpdatePage::IdentifyApplication(std::int32_t code) {
    auto& bridge = services_.bridge;
    if (HasWorkingMode(code)) {
        // The 8620 and 4500 families report their parameter CRC and version
        // as the 8350 families do. Their texts are read too, since the final
        // comparison of the run checks them for these families as well: left
        // as placeholders they could never match a target.
        bridge.KV8350SetWorkingMode(deviceHandle_, kWorkingModeParameters);
        std::uint8_t b[7] = {};
        bridge.GetDevFirmwareInfo(deviceHandle_, &b[0], &b[1], &b[2], &b[3], &b[4], &b[5], &b[6]);
        // Two big-endian words added modulo 65536: b[5]:b[6] plus b[2]:b[3]. For example,
        // 0x12,0x34 and 0x01,0x00 give 0x1334.
        std::uint16_t crc = static_cast<std::uint16_t>((b[5] * 256 + b[6]) + (b[2] * 256 + b[3]));
        std::uint16_t referenceSum = 0;
        // Correction applies only when the AFE block was read and section 0 enables it. For
        // example, 0x1334 with a reference sum of 0x0100 becomes 0x1334 + 0xFE00 - 0x0100,
        // truncated to 0x1034.
        if (IsAfeApplicationCode(code) && ReadAfeParameterCrc(referenceSum))
            crc = static_cast<std::uint16_t>(crc + 0xFE00 - referenceSum);
        info_.parameterCRC = Format("0x%04X", crc);
        // b[1] is printed before b[4], each in two decimal digits, so 2 and 7 give "02.07".
        info_.parameterVersion = Format("%02d.%02d", b[1], b[4]);
    } else {
        info_.parameterCRC = info_.parameterVersion = "-";
    }

    char buffer[device::kDevTextBufferSize] = {};
    // A failed model, type or version read resets the whole page state and fails identification.
    if (bridge.GetDevModelName(deviceHandle_, buffer) == 0) {
        Debug("[oVertaUpdate] GetDevModelName Fail!\r\n");
        ResetControllerInfo();
        return false;
    }
    info_.modelName = UpperCase(BufferText(buffer));
    // For code 4, device string 8 is appended to the model name in parentheses.
    if (code == 4) {
        char extra[device::kDevTextBufferSize] = {};
        bridge.GetDevString(deviceHandle_, 8, extra);
        info_.modelName += "(" + BufferText(extra) + ")";
    }

    std::memset(buffer, 0, sizeof buffer);
    if (bridge.GetDevTypeName(deviceHandle_, buffer) == 0) {
        Debug("[oVertaUpdate] GetDevTypeName Fail!\r\n");
        ResetControllerInfo();
        return false;
    }
    info_.typeName = UpperCase(BufferText(buffer));

    std::memset(buffer, 0, sizeof buffer);
    if (bridge.GetDevVersionName(deviceHandle_, buffer) == 0) {
        Debug("[oVertaUpdate] GetDevVersionName Fail!\r\n");
        ResetControllerInfo();
        return false;
    }
    info_.firmwareVersion = UpperCase(BufferText(buffer));

    std::uint8_t interfaceRecord[device::kInterfaceInfoBytes] = {};
    bridge.GetDevInterfaceInfo(deviceHandle_, interfaceRecord);
    info_.hostInterface = HostInterfaceName(interfaceRecord[kInterfaceHostByte]);
    info_.touchSupport = Format("%d", interfaceRecord[kInterfaceTouchByte]);

    std::uint8_t verify[device::kVerifyFirmwareBytes] = {};
    bridge.DevVerifyFirmware(deviceHandle_, verify, static_cast<int>(device::kVerifyFirmwareBytes));
    // The firmware CRC is the big-endian pair at offset 6 of the verify record for code 5, and at
    // offset 12 for every other code.
    const std::size_t crcAt = code == 5 ? 6 : 12;
    info_.firmwareCRC = Format("0x%04X", verify[crcAt] * 256 + verify[crcAt + 1]);

    // The return to normal mode comes after every read. Its failure is reported in a box, yet
    // identification still succeeds.
    if (HasWorkingMode(code) && bridge.KV8350SetWorkingMode(deviceHandle_, kWorkingModeNormal) == 0) {
        Box("KV8350SetWorkingMode NORMAL-1 FAIL", "Message", platform::BoxButtons::Ok, platform::BoxIcon::Error);
    }
    return true;
}

bool CUpdatePage::IdentifyLoader(std::int32_t code) {
    // Loader codes get fixed texts; only codes 3 and 7 query the model name and refine the type
    // code.
    if (code == 1 || code == 2) info_.typeName = "PID6100";
    if (code == 9) info_.typeName = "PID61FC";
    if (code == 21) info_.modelName = "P4500-8350";
    if (code == 3 || code == 7) {
        char buffer[device::kDevTextBufferSize] = {};
        if (services_.bridge.GetDevModelName(deviceHandle_, buffer) == 0) {
            Debug("[oVertaUpdate] GetDevModelName Fail!\r\n");
            // On failure the type name falls back and the buffer is cleared, so the model becomes
            // empty and RefineLoaderCode keeps the code.
            info_.typeName = code == 7 ? "PID3400" : "PID6800";
            std::memset(buffer, 0, sizeof buffer);
        }
        info_.modelName = UpperCase(BufferText(buffer));
        // The refined code replaces the stored one; for example, a code-7 loader whose model
        // contains P3410-8350 becomes 15.
        info_.typeCode.store(RefineLoaderCode(info_.modelName, code));
    }
    // A loader found after a finished download means the controller has not returned to its
    // application, so identification fails.
    if (downloadDone_) {
        Debug("[oVertaUpdate] Check DownloadDone Fail!\r\n");
        statusText_ = "Device still in Loader mode!\r\n";
        ResetControllerInfo();
        return false;
    }
    return true;
}

void CUpdatePage::IdentifyUnknownMode() {
    char buffer[device::kDevTextBufferSize] = {};
    // If the extended model query fails, the code stays -1 and nothing else is filled in; on
    // success the controller is treated as type code 1.
    if (services_.bridge.GetDevModelNameEx(deviceHandle_, buffer, 1) == 0) return;
    info_.typeCode.store(1);
    info_.modelName = UpperCase(BufferText(buffer));
    std::memset(buffer, 0, sizeof buffer);
    // The version is filled only when it can be read; otherwise its placeholder stays.
    if (services_.bridge.GetDevVersionName(deviceHandle_, buffer) != 0) info_.firmwareVersion = UpperCase(BufferText(buffer));
}

bool CUpdatePage::ReadAfeParameterCrc(std::uint16_t& referenceSum) {
    // False means no correction: either the block could not be read, or section 0 does not enable
    // CRC correction.
    if (!ReadAfeParameterBlock(services_.bridge, deviceHandle_, afeBlock_, section0Block_)) return false;
    if ((section0Block_.featureFlags & kSection0FeatureCrcCorrection) == 0) return false;
    referenceSum = 0;
    // Sums the 8 reference bytes at 0x052..0x059. With each byte at most 255, the sum stays within
    // 2040.
    for (std::size_t i = 0; i < kEdgeReferenceBytes; ++i)
        referenceSum = static_cast<std::uint16_t>(referenceSum + afeBlock_.bytes[kEdgeReferencesAt + i]);
    return true;
}

void CUpdatePage::ResetControllerInfo() {
    // Clears everything identification set (placeholders, verify state, the open handle and the
    // INI reader) and then refreshes the page.
    info_.SetPlaceholders();
    verifyState_ = 0;
    if (deviceHandle_ != nullptr) {
        services_.bridge.CloseHIDDevice(deviceHandle_);
        deviceHandle_ = nullptr;
    }
    iniReader_.reset();
    DoDataExchange();
}

// --- notifications ---

void CUpdatePage::RegisterInterfaceNotifications() {
    // Arrivals are not acted on: a returning controller is found by the
    // device watch. The registration is kept so that it can be removed
    // before the controller is made to re-enumerate.
    interfaceNotifications_ = true;
}

// Only the flag changes; the bridge is not called.
void CUpdatePage::UnregisterInterfaceNotifications() { interfaceNotifications_ = false; }

void CUpdatePage::RegisterRemovalNotification() {
    if (deviceHandle_ == nullptr) return;
    // Any earlier listener is cleared first, so only one is ever installed.
    UnregisterRemovalNotification();
    // The backend tells the listener from its own thread (or from inside the
    // call that made the controller leave); posting is safe from anywhere.
    services_.bridge.SetRemovalListener([this](device::HidHandle handle) {
        // The handle travels as the message parameter, so OnDeviceChange can compare it with the
        // handle the page has open.
        services_.loop.Post(*this, kWmDeviceChange, kDeviceRemoveComplete, reinterpret_cast<platform::LParam>(handle));
    });
    removalRegistration_ = true;
}

void CUpdatePage::UnregisterRemovalNotification() {
    if (!removalRegistration_) return;
    // An empty listener stops the bridge's removal calls reaching this page.
    services_.bridge.SetRemovalListener({});
    removalRegistration_ = false;
}

void CUpdatePage::OnDeviceChange(platform::WParam event, platform::LParam handle) {
    if (event != kDeviceRemoveComplete) return;
    // Removals are ignored unless the listener is still registered and the handle matches the open
    // one, so a message about an earlier handle does nothing.
    if (!removalRegistration_ || deviceHandle_ == nullptr ||
        reinterpret_cast<device::HidHandle>(handle) != deviceHandle_)
        return;
    Debug("[oVertaUpdate] OnDeviceRemoval()\r\n");
    statusText_ = "System PnP event.";
    // Unregistering before posting makes a repeated removal message for the same handle fail the
    // check above.
    UnregisterRemovalNotification();
    // The reset happens later, in OnDeviceRemoved, once the posted message is handled.
    PostPageMessage(WM_DEVICE_REMOVED);
}

void CUpdatePage::OnDeviceRemoved() {
    Debug("[oVertaUpdate] OnDeviceRemoved()\r\n");
    statusText_ = "System PnP event.";
    // The reset closes the handle and restores placeholders, so the page shows no controller until
    // the next identification.
    ResetControllerInfo();
}

}  // namespace overta::page
