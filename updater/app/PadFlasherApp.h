// CPadFlasherApp: how the update tool comes up and goes down. Only one copy
// runs; the disclaimer is shown first when the settings ask for it; then the
// update page runs modally until a quit request (or the operator closing it)
// ends it, and the quit code becomes the program's exit code.
#pragma once

#include "platform/NamedMutex.h"
#include "updater/page/PageServices.h"
#include "updater/page/UpdatePage.h"
#include "updater/workflow/Disclaimer.h"

#include <cstdint>
#include <functional>
#include <memory>

namespace overta {

struct AppServices {
    page::PageServices page;
    workflow::Disclaimer& disclaimer;
    // The front end attaches to the page when it exists and lets go of it
    // before it is destroyed.
    std::function<void(page::CUpdatePage&)> onPageCreated;
    std::function<void(page::CUpdatePage&)> onPageClosing;
};

class CPadFlasherApp {
public:
    static constexpr const char* kMutexName = "OVERTA_UPDATE";

    explicit CPadFlasherApp(AppServices services);

    // Runs the whole program. Always false, as the framework expects of a
    // program that does all its work in its start-up hook.
    bool InitInstance();

    // The code of the quit request that ended the page, 0 when none did.
    int ExitCode() const { return exitCode_; }

    bool LoadDeclarationFlag();

private:
    AppServices services_;
    std::unique_ptr<platform::NamedMutex> mutex_;
    std::int32_t declarationFlag_ = 0;
    int exitCode_ = 0;
};

}  // namespace overta
