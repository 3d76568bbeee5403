#include "updater/app/PadFlasherApp.h"

#include "platform/WholeFile.h"
#include "updater/app/SettingsLoader.h"
#include "updater/workflow/ResultFiles.h"

#include <string>

namespace overta {

CPadFlasherApp::CPadFlasherApp(AppServices services) : services_(std::move(services)) {}

bool CPadFlasherApp::LoadDeclarationFlag() {
    return overta::LoadDeclarationFlag(SettingsFilePath(services_.page.programFolder), declarationFlag_);
}

bool CPadFlasherApp::InitInstance() {
    auto& boxes = services_.page.boxes;
    auto& debug = services_.page.debug;

    mutex_ = std::make_unique<platform::NamedMutex>(kMutexName);
    if (mutex_->AlreadyExisted()) {
        boxes.Show(nullptr, "OVERTA_UPDATE is already running", "Warning!", platform::BoxButtons::Ok,
                   platform::BoxIcon::None);
        mutex_.reset();
        return false;
    }

    // Holding the name, this copy is the only writer of its folder: a
    // temporary file there is what a copy killed in the middle of replacing
    // a result or settings file left behind (the old file is still whole).
    platform::RemoveTemporaryFiles(services_.page.programFolder);
    workflow::RemoveResultFiles(services_.page.programFolder);

    declarationFlag_ = 0;
    LoadDeclarationFlag();

    auto& disclaimer = services_.disclaimer;
    if (declarationFlag_ != 0) {
        disclaimer.withButtons = true;
        disclaimer.StartDisclaimer();
        if (disclaimer.withButtons && !disclaimer.accepted) {
            debug.Write("Deny: 0\r\n");
            disclaimer.StopDisclaimer();
            return false;
        }
        debug.Write("Accept: " + std::to_string(disclaimer.accepted ? 1 : 0) + "\r\n");
    }

    {
        page::CUpdatePage page(services_.page);
        if (services_.onPageCreated) services_.onPageCreated(page);
        page.OnInitDialog();
        exitCode_ = services_.page.loop.Run();
        if (services_.onPageClosing) services_.onPageClosing(page);
        if (declarationFlag_ != 0) disclaimer.StopDisclaimer();
    }
    return false;
}

}  // namespace overta
