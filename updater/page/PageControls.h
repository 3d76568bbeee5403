// The update page's controls (dialog template 129, ids from the template's
// table) and its private messages.
#pragma once

#include "platform/Window.h"
#include "resources/UpdatePageTemplate.h"

namespace overta::page {

enum ControlId : int {
    kIdcType = OVERTA_IDC_TYPE,  // Current Controller: type name
    kIdcModel = OVERTA_IDC_MODEL,  // model name
    kIdcVersion = OVERTA_IDC_VERSION,  // firmware version
    kIdcLoadImage = OVERTA_IDC_LOAD_IMAGE,  // button "Load Image" (hidden)
    kIdcImageName = OVERTA_IDC_IMAGE_NAME,  // image file name (hidden)
    kIdcGo = OVERTA_IDC_GO,  // button "Go!" (hidden)
    kIdcFirmwareCrc = OVERTA_IDC_FIRMWARE_CRC,  // controller firmware CRC (hidden)
    kIdcEraseBar = OVERTA_IDC_ERASE_BAR,  // progress "Erase :"
    kIdcDownloadBar = OVERTA_IDC_DOWNLOAD_BAR,  // progress "Download :"
    kIdcErasePercent = OVERTA_IDC_ERASE_PERCENT,
    kIdcDownloadPercent = OVERTA_IDC_DOWNLOAD_PERCENT,
    kIdcLoaderMajor = OVERTA_IDC_LOADER_MAJOR,  // hidden
    kIdcLoaderMinor = OVERTA_IDC_LOADER_MINOR,  // hidden
    kIdcIapSupport = OVERTA_IDC_IAP_SUPPORT,  // hidden
    kIdcImageType = OVERTA_IDC_IMAGE_TYPE,  // Target Firmware: type
    kIdcWaitBar = OVERTA_IDC_WAIT_BAR,  // smooth progress: the wait
    kIdcImageModel = OVERTA_IDC_IMAGE_MODEL,
    kIdcStatus = OVERTA_IDC_STATUS,  // statusText (hidden)
    kIdcLoopCount = OVERTA_IDC_LOOP_COUNT,
    kIdcImageVersion = OVERTA_IDC_IMAGE_VERSION,
    kIdcImageCrc = OVERTA_IDC_IMAGE_CRC,  // hidden
    kIdcImageTouch = OVERTA_IDC_IMAGE_TOUCH,  // hidden
    kIdcImageInterface = OVERTA_IDC_IMAGE_INTERFACE,  // hidden
    kIdcVerify = OVERTA_IDC_VERIFY,  // button "Read/ Verify FW" (hidden)
    kIdcErase = OVERTA_IDC_ERASE,  // button "Erase" (hidden)
    kIdcTouchSupport = OVERTA_IDC_TOUCH_SUPPORT,  // hidden
    kIdcInterface = OVERTA_IDC_INTERFACE,  // hidden
    kIdcBanner = OVERTA_IDC_BANNER,  // the status banner
    kIdcParameterCrc = OVERTA_IDC_PARAMETER_CRC,  // hidden
    kIdcParameterVersion = OVERTA_IDC_PARAMETER_VERSION,  // hidden
    kIdcImageParameterCrc = OVERTA_IDC_IMAGE_PARAMETER_CRC,  // hidden
    kIdcImageParameterVersion = OVERTA_IDC_IMAGE_PARAMETER_VERSION,  // hidden
};

// The texts that the data exchange moves to the controls, in id order.
inline constexpr ControlId kTextControls[] = {
    kIdcType, kIdcModel, kIdcVersion, kIdcImageName, kIdcFirmwareCrc, kIdcErasePercent, kIdcDownloadPercent,
    kIdcLoaderMajor, kIdcLoaderMinor, kIdcIapSupport, kIdcImageType, kIdcImageModel, kIdcStatus, kIdcLoopCount,
    kIdcImageVersion, kIdcImageCrc, kIdcImageTouch, kIdcImageInterface, kIdcTouchSupport, kIdcInterface,
    kIdcParameterCrc, kIdcParameterVersion, kIdcImageParameterCrc, kIdcImageParameterVersion,
};

// Window messages the page receives. The private ones are the application
// message base (1024) plus an offset and carry no parameters.
inline constexpr platform::MessageId kWmApp = 1024;
inline constexpr platform::MessageId WM_UPDATE_FAILED = kWmApp + 257;   // 1281
inline constexpr platform::MessageId WM_DEVICE_REMOVED = kWmApp + 258;  // 1282
inline constexpr platform::MessageId WM_UPDATE_STEP = kWmApp + 260;     // 1284
// A command of a control: wParam is the control id.
inline constexpr platform::MessageId kWmCommand = 0x0111;
// A device event: wParam is the event, lParam the device handle it concerns.
inline constexpr platform::MessageId kWmDeviceChange = 0x0219;
inline constexpr platform::WParam kDeviceRemoveComplete = 0x8004;

// The page's timers.
inline constexpr platform::TimerId kWaitAfterEraseTimer = 1;
inline constexpr platform::TimerId kWaitAfterDownloadTimer = 2;
inline constexpr platform::TimerId kDeviceWatchTimer = 3;
inline constexpr platform::TimerId kBannerTimer = 4;
inline constexpr unsigned kBannerPeriodMs = 200;
inline constexpr unsigned kDeviceWatchPeriodMs = 3000;

}  // namespace overta::page
