// The page's start sequence, its start values and its title.
#include "updater/page/UpdatePage.h"

#include "platform/Paths.h"
#include "shared/UpdateCommandLineInfo.h"
#include "updater/app/CustomerNames.h"
#include "updater/app/SettingsLoader.h"
#include "updater/page/TypeCodes.h"
#include "updater/page/UpdateSwitches.h"

#include <vector>

namespace overta::page {

namespace {
// The wait after an erase or a download, in one-second ticks.
constexpr int kWaitLimit = 60;
// The erase bar runs from 0 to 6 in steps of 1.
constexpr int kEraseSteps = 6;
constexpr const char* kZeroPercent = " 0 %";

// argv gets a program name first, as a command-line parser expects. The result is false when there
// are no switch arguments; otherwise it is ApplyUpdateSwitches' result, which OnInitDialog passes
// on as forceOrNoWait.
bool ParseSwitches(const std::vector<std::string>& arguments, UpdateSettings& settings) {
    std::vector<const char*> argv{"oVertaUpdate"};
    for (const auto& argument : arguments) argv.push_back(argument.c_str());
    update::CCustomCommandLineInfo info;
    platform::ParseCommandLine(static_cast<int>(argv.size()), argv.data(), info);
    if (info.ArgumentString().empty()) return false;
    return ApplyUpdateSwitches(info.ArgumentString(), settings);
}
}  // namespace

// Settings go back to their defaults here; the switches and the settings file fill them in later.
// A ProgressBar's values are lower, upper, position and step, so the wait bar counts 0 to 60
// one-second ticks.
void CUpdatePage::InitPageValues() {
    settings_ = UpdateSettings{};
    view_.SetProgress(kIdcEraseBar, {0, kEraseSteps, 0, 1});
    view_.SetProgress(kIdcWaitBar, {0, kWaitLimit, 0, 1});
    erasePercentText_ = downloadPercentText_ = kZeroPercent;
    image_->texts = image::ImageTextFields{};
    deviceHandle_ = nullptr;
    iniReader_.reset();
    interfaceNotifications_ = false;
    removalRegistration_ = false;
}

// Also sets statusText_ from whether a controller is open. That text reaches its control only at
// the next data exchange.
void CUpdatePage::RefreshTitle() {
    std::string title = std::string(kTitleBase) + kTitleMaker + "-" + settings_.CaseName +
                        std::string(FamilyTitleSuffix(info_.typeCode.load()));
    if (deviceHandle_ != nullptr) {
        statusText_ = "Device installed.\r\n";
    } else {
        title += " - No Link";
        statusText_ = "Device removed.\r\n";
    }
    view_.SetTitle(std::move(title));
}

// The title is refreshed again after identification, because the device handle and the type code
// may have changed. Returning false when MatchTargetSet fails skips the device watch timer, auto
// run and preload.
bool CUpdatePage::OnInitDialog() {
    (void)FindBannerCustomer();
    InitPageValues();
    RefreshTitle();
    services_.loop.SetTimer(*this, kBannerTimer, kBannerPeriodMs);

    const bool forceOrNoWait = ParseSwitches(services_.arguments, settings_);
    ApplyStartSettings(settings_, forceOrNoWait);
    iniReader_ = std::make_unique<CIniReader>(settingsPath_);

    if (settings_.AlwaysOnTop != 0) view_.SetTopMost(true);
    if (settings_.SupportPnP != 0) RegisterInterfaceNotifications();

    deviceRecord_.SetPath("");
    if (IdentifyController()) {
        ResetSequenceState();
    } else {
        SetButton(kIdcGo, false);
    }
    RefreshTitle();

    if (HasBarcodeBlock(info_.typeCode.load()) && settings_.BackupBarcodeInfo != 0) ReadBarcodeInfo();

    Debug("[oVertaUpdate] Check Current Controller Information.\r\n");
    if (!MatchTargetSet()) return false;

    // A model name that begins with these eight characters marks the controller as multi-model;
    // CheckImageCompatibility then compares WT1 models.
    if (info_.modelName.compare(0, 8, "PCAP6202") == 0) {
        Debug("[oVertaUpdate] PCAP6202, multi-model controller.\r\n");
        info_.multiModelController = true;
    }

    services_.loop.SetTimer(*this, kDeviceWatchTimer, kDeviceWatchPeriodMs);

    // The posted step starts the update from the message loop, after initialisation has finished.
    // Auto run builds the path itself only when no preloaded image supplies one.
    if (settings_.AutoRun != 0) {
        if (settings_.PreLoadImage == 0) image_->imagePath = services_.programFolder + TargetFirmware(targetIndex_);
        PostPageMessage(WM_UPDATE_STEP);
    }

    // A preloaded name fills the target entry and the path, so LoadImage later takes its auto
    // path. An empty name only logs a failure and leaves the buttons as they were.
    if (settings_.PreLoadImage != 0) {
        const std::string& name = settings_.PreLoadImageName;
        if (name.empty()) {
            Debug("[oVertaUpdate] PreLoadImage Fail.\r\n");
        } else {
            Debug("[oVertaUpdate] PreLoadImage: " + name + "\r\n");
            // The name after the folder, whichever separator this system takes.
            image_->imageFileName = name.substr(platform::FolderOf(name).size());
            TargetFirmware(targetIndex_) = name;
            image_->imagePath = name;
            SetButton(kIdcLoadImage, false);
            SetButton(kIdcGo, true);
        }
    }

    DoDataExchange();
    return true;
}

}  // namespace overta::page
