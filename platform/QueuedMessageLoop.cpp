/*
 * Forwards posts, timers, quit and paint requests to one MessageQueue and drains it. Run delivers
 * until it takes a quit and returns its code. RunFor delivers for a span of loop time and leaves a
 * quit pending for the Run below it. When nothing is ready, the backend's Idle waits for the next
 * due timer or a post.
 */
#include "platform/QueuedMessageLoop.h"

#include <algorithm>
#include <utility>

namespace overta::platform {

bool QueuedMessageLoop::Post(Window& window, MessageId message, WParam wParam, LParam lParam) {
    return queue_.Post(window, message, wParam, lParam);
}

void QueuedMessageLoop::SetTimer(Window& window, TimerId timer, std::uint32_t periodMs) {
    queue_.SetTimer(window, timer, periodMs, NowMs());
}

bool QueuedMessageLoop::KillTimer(Window& window, TimerId timer) {
    return queue_.KillTimer(window, timer);
}

void QueuedMessageLoop::Quit(int exitCode) {
    queue_.RequestQuit(exitCode);
}

int QueuedMessageLoop::Run() {
    // The hook is cleared before it is called, so it fires at most once even if it calls Run
    // itself; when a quit is already pending it is dropped without running.
    if (auto first = std::exchange(whenRunning_, nullptr); first && !queue_.QuitPending()) first();
    for (;;) {
        if (auto delivery = queue_.Take(NowMs(), /*consumeQuit=*/true)) {
            if (delivery->kind == Delivery::Kind::Quit) {
                return delivery->exitCode;
            }
            Deliver(*delivery);
            continue;
        }
        Idle(queue_.NextTimerDue());
    }
}

void QueuedMessageLoop::RunFor(std::uint32_t periodMs) {
    const std::uint64_t end = NowMs() + periodMs;
    for (;;) {
        // Passing false leaves the quit request in the queue, so the outer Run, or RunAtMost's
        // check, still sees it.
        if (auto delivery = queue_.Take(NowMs(), /*consumeQuit=*/false)) {
            if (delivery->kind == Delivery::Kind::Quit) {
                return;
            }
            Deliver(*delivery);
            continue;
        }
        if (NowMs() >= end) {
            return;
        }
        const auto due = queue_.NextTimerDue();
        // Idles until the earlier of the next due timer and the span's end; a timer due at 500
        // with end 300 idles only until 300.
        Idle(due ? std::min(*due, end) : end);
    }
}

std::optional<int> QueuedMessageLoop::RunAtMost(std::uint32_t periodMs) {
    RunFor(periodMs);
    if (!queue_.QuitPending()) return std::nullopt;
    return Run();
}

void QueuedMessageLoop::Invalidate(Window& window) {
    queue_.Invalidate(window);
}

void QueuedMessageLoop::ProcessPendingPaint() {
    for (Window* window : queue_.TakePaints()) {
        window->OnPaint();
    }
}

void QueuedMessageLoop::Forget(Window& window) {
    queue_.Forget(window);
}

}  // namespace overta::platform
