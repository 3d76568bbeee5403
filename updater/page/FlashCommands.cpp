// The page's Erase and Verify commands, the status banner they colour, and
// the driver re-enumeration that a download runs when it does not wait for
// the system's plug-and-play notification.
#include "updater/page/UpdatePage.h"

#include "platform/Paths.h"
#include "updater/workflow/DevconArguments.h"

#include <filesystem>

namespace overta::page {

namespace {
// The re-enumeration helper sits next to the program.
constexpr const char* kDevconName = "devcon";
// Period of the device-watch timer, in milliseconds. ReenumerateDevice restarts this timer on each
// of its return paths.
constexpr unsigned kRescanPeriodMs = 2000;
// Pause between the device removal and the rescan, so the removal can settle before devices are
// enumerated again.
constexpr unsigned kRemoveSettleMs = 1000;
// Index in the verify buffer that holds the result. Only the value 1 counts as a pass; anything
// else is treated as a failure.
constexpr std::size_t kVerifyResultByte = 14;
}  // namespace

// Erases only after two Yes answers. Whatever the answers, the erase bar and its text go back to
// their start afterwards, and Load Image is re-enabled unless an image is preloaded.
void CUpdatePage::OnEraseCommand() {
    const auto ask = [&](const char* text) {
        return Box(text, "Information!", platform::BoxButtons::YesNo, platform::BoxIcon::Warning) ==
               platform::BoxAnswer::Yes;
    };
    // The && short-circuits, so a No to the first question skips both the second box and the
    // erase.
    if (ask("Do you want to ERASE Firmware !?") && ask("Do you REALLY want to ERASE Firmware !?")) {
        // EraseApplication returns 0 as soon as any step fails, and 1 once the controller was
        // reset.
        if (EraseApplication() == 0) {
            Box("Erase Fail!", "Information!", platform::BoxButtons::Ok, platform::BoxIcon::Warning);
            statusText_ = "Erase Fail!";
        } else {
            statusText_ = "Erase Finish!";
            Box("Erase Finish!", "Information!", platform::BoxButtons::Ok, platform::BoxIcon::Warning);
        }
    }
    // Gives the bar the same six-step setting that EraseApplication gives it, back at its start.
    view_.SetProgress(kIdcEraseBar, {0, 6, 0, 1});
    erasePercentText_ = PercentText(0);
    if (settings_.PreLoadImage == 0) SetButton(kIdcLoadImage, true);
    Refresh();
}

void CUpdatePage::OnVerifyCommand() {
    // The buffer starts zeroed. If the call leaves the result byte untouched, it reads 0 and the
    // verify counts as failed.
    std::uint8_t buffer[device::kVerifyFirmwareBytes] = {};
    services_.bridge.DevVerifyFirmware(deviceHandle_, buffer, static_cast<int>(device::kVerifyFirmwareBytes));
    if (buffer[kVerifyResultByte] == 1) {
        Box("Firmware Verify OK!", "Information!", platform::BoxButtons::Ok, platform::BoxIcon::Information);
        // PaintResultBanner turns this state into a colour: 1 shows green and -1 shows red.
        verifyState_ = 1;
    } else {
        Box("Firmware Verify Fail!", "Error!", platform::BoxButtons::Ok, platform::BoxIcon::Warning);
        verifyState_ = -1;
    }
}

void CUpdatePage::PaintResultBanner() {
    std::string status = statusText_;
    while (!status.empty() && (status.back() == '\n' || status.back() == '\r')) status.pop_back();
    // State 0 shows the status text, 1 and -1 show fixed verdicts, and any other value clears the
    // banner.
    switch (verifyState_) {
        case 0: view_.SetBanner({BannerColour::Blue, status}); break;
        case 1: view_.SetBanner({BannerColour::Green, "Verify Pass!"}); break;
        case -1: view_.SetBanner({BannerColour::Red, "Verify Fail!"}); break;
        default: view_.SetBanner({BannerColour::None, ""}); break;
    }
}

// Closes the handle and the notifications, then runs the helper to remove the device by its path,
// pauses, and rescans. Returns 0 only when the helper file is absent. A failed run only shows a
// box and still returns 1.
int CUpdatePage::ReenumerateDevice() {
    auto& loop = services_.loop;
    // The watch timer is stopped first, so it cannot fire while the handle and notifications are
    // being torn down.
    loop.KillTimer(*this, kDeviceWatchTimer);
    UnregisterInterfaceNotifications();
    UnregisterRemovalNotification();
    if (deviceHandle_ != nullptr) {
        services_.bridge.CloseHIDDevice(deviceHandle_);
        deviceHandle_ = nullptr;
    }
    // The folder string is joined to the file name as it stands, with no separator added.
    const std::string tool = services_.programFolder + platform::ProgramFileName(kDevconName);
    if (!std::filesystem::exists(tool)) {
        // With no helper, the watch timer is simply restarted so the device is looked for again.
        loop.SetTimer(*this, kDeviceWatchTimer, kRescanPeriodMs);
        return 0;
    }

    const std::string argument = workflow::DevconRemoveArguments(deviceRecord_.Path());

    const auto run = [&](const std::string& parameters) {
        const platform::ProcessResult result = services_.processRunner.RunAndWait(tool, parameters);
        if (result.Ran()) {
            if (result.exitCode != 0)
                Box("devcon Fail!", "Update", platform::BoxButtons::Ok, platform::BoxIcon::Error, false);
        } else if (result.outcome == platform::ProcessResult::Outcome::FileNotFound) {
            Box("devcon.exe not found!", "Error", platform::BoxButtons::Ok, platform::BoxIcon::Error, false);
        } else {
            Box("devcon_Cal test Error!", "Error", platform::BoxButtons::Ok, platform::BoxIcon::Error, false);
        }
    };
    // Removal runs first, then the pause, then a rescan to enumerate the device again.
    run(argument);
    loop.Sleep(kRemoveSettleMs);
    run("rescan ");
    loop.SetTimer(*this, kDeviceWatchTimer, kRescanPeriodMs);
    return 1;
}

}  // namespace overta::page
