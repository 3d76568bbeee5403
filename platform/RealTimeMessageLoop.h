// The message loop on the machine's time: waits on a condition variable
// until something is posted or the next timer is due. Used by the console
// front end and the programs that have no window.
#pragma once

#include <chrono>

#include "platform/QueuedMessageLoop.h"
#include "platform/SystemClock.h"

namespace overta::platform {

class RealTimeMessageLoop final : public QueuedMessageLoop {
public:
    RealTimeMessageLoop();

    void Sleep(std::uint32_t periodMs) override;
    const Clock& GetClock() const override { return clock_; }

protected:
    std::uint64_t NowMs() const override;
    void Idle(std::optional<std::uint64_t> until) override;

private:
    std::chrono::steady_clock::time_point origin_;
    SystemClock clock_;
};

}  // namespace overta::platform
