#include "platform/StopRequests.h"

#include <windows.h>

#include <mutex>

namespace overta::platform {

// The system calls a console control handler on a thread it starts for the
// event; the handler hands the first request on and says it was handled,
// so the process is not ended under the running program.
namespace {

std::mutex gMutex;
std::function<void()>* gCurrent = nullptr;  // the live StopRequests' onStop
bool gTold = false;

BOOL WINAPI OnConsoleControl(DWORD event) {
    if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT && event != CTRL_CLOSE_EVENT) return FALSE;
    std::lock_guard lock(gMutex);
    if (gCurrent != nullptr && !gTold) {
        gTold = true;
        (*gCurrent)();
    }
    return TRUE;
}

}  // namespace

struct StopRequests::State {
    std::function<void()> onStop;
};

StopRequests::StopRequests(std::function<void()> onStop) : state_(std::make_unique<State>()) {
    state_->onStop = std::move(onStop);
    {
        std::lock_guard lock(gMutex);
        gCurrent = &state_->onStop;
        gTold = false;
    }
    ::SetConsoleCtrlHandler(OnConsoleControl, TRUE);
}

StopRequests::~StopRequests() {
    ::SetConsoleCtrlHandler(OnConsoleControl, FALSE);
    std::lock_guard lock(gMutex);
    gCurrent = nullptr;
}

}  // namespace overta::platform
