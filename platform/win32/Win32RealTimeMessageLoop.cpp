#include "platform/RealTimeMessageLoop.h"

#include <windows.h>

#include <algorithm>

namespace overta::platform {

RealTimeMessageLoop::RealTimeMessageLoop()
    : origin_(std::chrono::steady_clock::now()), wakeEvent_(::CreateEventW(nullptr, FALSE, FALSE, nullptr)) {
    Queue().SetWakeUp([event = wakeEvent_] { ::SetEvent(static_cast<HANDLE>(event)); });
}

RealTimeMessageLoop::~RealTimeMessageLoop() {
    if (wakeEvent_ != nullptr) ::CloseHandle(static_cast<HANDLE>(wakeEvent_));
}

void RealTimeMessageLoop::Idle(std::optional<std::uint64_t> until) {
    const HANDLE wake = static_cast<HANDLE>(wakeEvent_);
    for (;;) {
        // The thread's Windows messages first: what their handlers post
        // sets the event, so the wait below returns at once for it.
        MSG message{};
        while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            // A WM_QUIT is not ours to act on (a quit request comes through
            // Quit); it would only end a loop of the system's.
            if (message.message == WM_QUIT) continue;
            ::TranslateMessage(&message);
            ::DispatchMessageW(&message);
        }
        DWORD timeout = INFINITE;
        if (until) {
            const std::uint64_t now = NowMs();
            if (*until <= now) return;
            timeout = static_cast<DWORD>(std::min<std::uint64_t>(*until - now, INFINITE - 1));
        }
        // Without an event (none could be made) the loop looks again every
        // few milliseconds instead of missing a post from another thread.
        const DWORD waited = wake != nullptr
                                 ? ::MsgWaitForMultipleObjectsEx(1, &wake, timeout, QS_ALLINPUT, MWMO_INPUTAVAILABLE)
                                 : ::MsgWaitForMultipleObjectsEx(0, nullptr, std::min<DWORD>(timeout, 10),
                                                                 QS_ALLINPUT, MWMO_INPUTAVAILABLE);
        // Anything but Windows input: a post, the time, or a failed wait.
        if (waited != WAIT_OBJECT_0 + (wake != nullptr ? 1 : 0)) return;
    }
}

}  // namespace overta::platform
