#include "platform/VirtualTimeMessageLoop.h"

namespace overta::platform {

VirtualTimeMessageLoop::VirtualTimeMessageLoop(LocalTime start, std::uint32_t startTick) : clock_(start, startTick) {}

bool VirtualTimeMessageLoop::Post(Window& window, MessageId message, WParam wParam, LParam lParam) {
    // One lock over the decision and the queueing keeps the attempt log in
    // the order the messages reach the queue when several threads post.
    std::lock_guard lock(postMutex_);
    bool accepted = false;
    if (failingPosts_ > 0) {
        --failingPosts_;
    } else {
        accepted = QueuedMessageLoop::Post(window, message, wParam, lParam);
    }
    attempts_.push_back({clock_.ElapsedMs(), message, accepted});
    return accepted;
}

void VirtualTimeMessageLoop::Sleep(std::uint32_t periodMs) {
    clock_.Advance(periodMs);
}

void VirtualTimeMessageLoop::FailNextPosts(std::size_t count) {
    std::lock_guard lock(postMutex_);
    failingPosts_ = count;
}

std::vector<VirtualTimeMessageLoop::PostAttempt> VirtualTimeMessageLoop::PostAttempts() const {
    std::lock_guard lock(postMutex_);
    return attempts_;
}

void VirtualTimeMessageLoop::Idle(std::optional<std::uint64_t> until) {
    if (until) {
        clock_.AdvanceTo(*until);
        return;
    }
    Queue().WaitForWork(std::nullopt);
}

}  // namespace overta::platform
