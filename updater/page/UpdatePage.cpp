/*
 * Builds and tears down the page, routes the loop's messages, timers and commands to their
 * handlers, and pushes every page text to the view. Handlers queue the page's own messages through
 * PostPageMessage, so each step of a run starts from the loop and not from a nested call. The
 * destructor releases the removal listener, the report handler and the device handle in that
 * order, then detaches the page from the loop.
 */
#include "updater/page/UpdatePage.h"

#include "updater/app/SettingsLoader.h"

namespace overta::page {

// One function-local static observer whose handlers do nothing. Every page without an observer
// shares it, and it lives until the program ends, so a page's pointer to it never dangles.
RunObserver& NoRunObserver() {
    struct Nobody final : RunObserver {
        void StepStarted(const CUpdatePage&, RunStep) override {}
        void StepEnded(const CUpdatePage&, RunStep, bool) override {}
        void RetryStarted(const CUpdatePage&) override {}
        void RunEnded(const CUpdatePage&, RunOutcome, int) override {}
    };
    static Nobody nobody;
    return nobody;
}

// settingsPath_ reads the member services_, not the moved-from parameter. This works only because
// services_ is declared before settingsPath_ in the class, so it is initialised first.
CUpdatePage::CUpdatePage(PageServices services)
    : services_(std::move(services)), settingsPath_(SettingsFilePath(services_.programFolder)) {
    // Construction touches no device: texts empty, no handle; the start
    // sequence fills everything in.
}

CUpdatePage::~CUpdatePage() {
    // The listener is cleared first, so it no longer refers to this page while the handle is being
    // released.
    services_.bridge.SetRemovalListener({});
    // The report registration belongs to the open handle, so it is undone while deviceHandle_ is
    // still valid. Each field is then set back to its empty value, 0 or nullptr.
    if (reportRegistration_ != 0) {
        services_.bridge.UnregisterReportHandler(deviceHandle_, reportRegistration_);
        reportRegistration_ = 0;
    }
    if (deviceHandle_ != nullptr) {
        services_.bridge.CloseHIDDevice(deviceHandle_);
        deviceHandle_ = nullptr;
    }
    iniReader_.reset();
    Debug("[oVertaUpdate] Exit.\n");
    // Called last, once nothing else of the page is being released.
    services_.loop.Forget(*this);
}

void CUpdatePage::OnMessage(platform::MessageId message, platform::WParam wParam, platform::LParam lParam) {
    switch (message) {
        // For a command the wParam carries the control id.
        case kWmCommand: OnCommand(static_cast<int>(wParam)); break;
        case kWmDeviceChange: OnDeviceChange(wParam, lParam); break;
        case WM_DEVICE_REMOVED: OnDeviceRemoved(); break;
        case WM_UPDATE_FAILED: OnUpdateFailed(); break;
        case WM_UPDATE_STEP: OnUpdateStep(); break;
        default: break;
    }
}

void CUpdatePage::OnTimer(platform::TimerId timer) {
    switch (timer) {
        case kBannerTimer: PaintResultBanner(); break;
        case kWaitAfterEraseTimer:
        case kWaitAfterDownloadTimer: OnWaitTimer(timer); break;
        case kDeviceWatchTimer: OnDeviceWatch(); break;
        default: break;
    }
}

void CUpdatePage::OnCommand(int controlId) {
    switch (controlId) {
        // Load Image clears all three target firmware names, so LoadImage cannot take a preset
        // name and must ask.
        case kIdcLoadImage:
            // The command always asks: the target names are emptied first
            // (in the page only; the settings file keeps them).
            settings_.TargetFirmware1.clear();
            settings_.TargetFirmware2.clear();
            settings_.TargetFirmware3.clear();
            LoadImage();
            break;
        // Go! does not run a step itself: it posts the first WM_UPDATE_STEP, so a run starts on
        // the loop like each later step.
        case kIdcGo: PostPageMessage(WM_UPDATE_STEP); break;
        case kIdcVerify: OnVerifyCommand(); break;
        case kIdcErase: OnEraseCommand(); break;
        default: break;
    }
}

void CUpdatePage::PostPageMessage(platform::MessageId message) {
    // A failed post is tried once more after 10 ms.
    if (services_.loop.Post(*this, message, 0, 0)) return;
    services_.loop.Sleep(10);
    services_.loop.Post(*this, message, 0, 0);  // a second failure stays silent
}

void CUpdatePage::DoDataExchange() {
    // image_ is created with the page and never reset, so the dereferences here always reach an
    // image.
    view_.SetTexts({
        {kIdcType, info_.typeName},
        {kIdcModel, info_.modelName},
        {kIdcVersion, info_.firmwareVersion},
        {kIdcImageName, image_->imageFileName},
        {kIdcFirmwareCrc, info_.firmwareCRC},
        {kIdcErasePercent, erasePercentText_},
        {kIdcDownloadPercent, downloadPercentText_},
        {kIdcLoaderMajor, info_.loaderMajor},
        {kIdcLoaderMinor, info_.loaderMinor},
        {kIdcIapSupport, info_.iapSupport},
        {kIdcImageType, image_->texts.seriesText},
        {kIdcImageModel, image_->texts.modelText},
        {kIdcStatus, statusText_},
        {kIdcLoopCount, loopCountText_},
        {kIdcImageVersion, image_->texts.versionText},
        {kIdcImageCrc, image_->texts.crcText},
        {kIdcImageTouch, image_->texts.touchText},
        {kIdcImageInterface, image_->texts.interfaceText},
        {kIdcTouchSupport, info_.touchSupport},
        {kIdcInterface, info_.hostInterface},
        {kIdcParameterCrc, info_.parameterCRC},
        {kIdcParameterVersion, info_.parameterVersion},
        {kIdcImageParameterCrc, image_->texts.parameterCrcText},
        {kIdcImageParameterVersion, image_->texts.parameterVersionText},
    });
    // The banner shows the status too; repainting it here, not only on its
    // timer, keeps it from lagging behind a run that ends before the next tick.
    PaintResultBanner();
}

platform::BoxAnswer CUpdatePage::Box(const std::string& text, const char* caption, platform::BoxButtons buttons,
                                     platform::BoxIcon icon, bool owned) {
    return services_.boxes.Show(owned ? this : nullptr, text, caption, buttons, icon);
}

// Index 1 maps to set 2 and index 2 to set 3; 0 and any other value, such as -1, map to set 1.
std::string& CUpdatePage::TargetFirmware(int index) {
    switch (index) {
        case 1: return settings_.TargetFirmware2;
        case 2: return settings_.TargetFirmware3;
        default: return settings_.TargetFirmware1;
    }
}

// Clearing all four phase flags makes the next WM_UPDATE_STEP start with LoadStep. Load Image is
// enabled only when PreLoadImage is 0, and Go! only once an image path is known.
void CUpdatePage::ResetSequenceState() {
    imageLoaded_ = eraseDone_ = downloadDone_ = updateDone_ = false;
    SetButton(kIdcLoadImage, settings_.PreLoadImage == 0);
    SetButton(kIdcGo, !image_->imagePath.empty());
    DoDataExchange();
}

}  // namespace overta::page
