// The update page's controls (dialog template 129) and its private messages.
#pragma once

#include "platform/Window.h"

namespace overta::page {

enum ControlId : int {
    kIdcType = 1000,             // Current Controller: type name
    kIdcModel = 1001,            // model name
    kIdcVersion = 1002,          // firmware version
    kIdcLoadImage = 1003,        // button "Load Image" (hidden)
    kIdcImageName = 1004,        // image file name (hidden)
    kIdcGo = 1005,               // button "Go!" (hidden)
    kIdcFirmwareCrc = 1006,      // controller firmware CRC (hidden)
    kIdcEraseBar = 1007,         // progress "Erase :"
    kIdcDownloadBar = 1008,      // progress "Download :"
    kIdcErasePercent = 1009,
    kIdcDownloadPercent = 1010,
    kIdcLoaderMajor = 1011,      // hidden
    kIdcLoaderMinor = 1012,      // hidden
    kIdcIapSupport = 1013,       // hidden
    kIdcImageType = 1014,        // Target Firmware: type
    kIdcWaitBar = 1015,          // smooth progress: the wait
    kIdcImageModel = 1016,
    kIdcStatus = 1017,           // statusText (hidden)
    kIdcLoopCount = 1018,
    kIdcImageVersion = 1019,
    kIdcImageCrc = 1020,         // hidden
    kIdcImageTouch = 1021,       // hidden
    kIdcImageInterface = 1022,   // hidden
    kIdcVerify = 1023,           // button "Read/ Verify FW" (hidden)
    kIdcErase = 1024,            // button "Erase" (hidden)
    kIdcTouchSupport = 1025,     // hidden
    kIdcInterface = 1026,        // hidden
    kIdcBanner = 1027,           // the status banner
    kIdcParameterCrc = 1028,     // hidden
    kIdcParameterVersion = 1029, // hidden
    kIdcImageParameterCrc = 1030,      // hidden
    kIdcImageParameterVersion = 1031,  // hidden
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
