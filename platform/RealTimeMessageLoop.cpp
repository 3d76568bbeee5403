#include "platform/RealTimeMessageLoop.h"

#include <thread>

namespace overta::platform {

RealTimeMessageLoop::RealTimeMessageLoop() : origin_(std::chrono::steady_clock::now()) {}

void RealTimeMessageLoop::Sleep(std::uint32_t periodMs) {
    std::this_thread::sleep_for(std::chrono::milliseconds(periodMs));
}

std::uint64_t RealTimeMessageLoop::NowMs() const {
    const auto elapsed = std::chrono::steady_clock::now() - origin_;
    return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count());
}

void RealTimeMessageLoop::Idle(std::optional<std::uint64_t> until) {
    if (!until) {
        Queue().WaitForWork(std::nullopt);
        return;
    }
    Queue().WaitForWork(origin_ + std::chrono::milliseconds(*until));
}

}  // namespace overta::platform
