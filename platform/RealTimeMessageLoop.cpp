// What the real-time loop does the same on every system; the constructor
// and Idle are the system's (posix/, win32/).
#include "platform/RealTimeMessageLoop.h"

#include <thread>

namespace overta::platform {

void RealTimeMessageLoop::Sleep(std::uint32_t periodMs) {
    std::this_thread::sleep_for(std::chrono::milliseconds(periodMs));
}

std::uint64_t RealTimeMessageLoop::NowMs() const {
    const auto elapsed = std::chrono::steady_clock::now() - origin_;
    return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count());
}

}  // namespace overta::platform
