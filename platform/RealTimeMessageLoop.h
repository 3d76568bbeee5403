// The message loop on the machine's time: sleeps until something is posted
// or the next timer is due. Used by the console front end and the programs
// that have no window.
//
// On Linux it sleeps on the queue's condition variable. On Windows it sleeps
// on the thread's own Windows message queue as well and dispatches what
// comes there (the windows of the thread: the device-change notifications,
// a dialog's), so system messages and our posted messages share one thread;
// a post from another thread wakes it through an event.
#pragma once

#include <chrono>

#include "platform/QueuedMessageLoop.h"
#include "platform/SystemClock.h"

namespace overta::platform {

class RealTimeMessageLoop final : public QueuedMessageLoop {
public:
    RealTimeMessageLoop();
    ~RealTimeMessageLoop() override;

    void Sleep(std::uint32_t periodMs) override;
    const Clock& GetClock() const override { return clock_; }

protected:
    std::uint64_t NowMs() const override;
    void Idle(std::optional<std::uint64_t> until) override;

private:
    std::chrono::steady_clock::time_point origin_;
    SystemClock clock_;
    void* wakeEvent_ = nullptr;  // Windows: the event a post sets
};

}  // namespace overta::platform
