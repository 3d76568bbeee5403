// The message loop of the tests: time is virtual and moves only when the
// loop has nothing ready (it jumps to the next timer that is due, or to the
// end of a RunFor) or when something calls Sleep. Posts, paints, ticks and
// sleeps therefore interleave in one order that is the same on every run,
// and a 60 s wait with a 1 s timer takes microseconds.
//
// When nothing is ready and no timer is set, the loop waits (in real time)
// for a post from another thread; a test whose loop has nothing left to do
// and never quits hangs there, as a real tool would.
//
// For the callers' retry rules a test can make the next N posts fail, and
// every attempted post is kept with its virtual time and outcome.
#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

#include "platform/QueuedMessageLoop.h"
#include "platform/VirtualClock.h"

namespace overta::platform {

class VirtualTimeMessageLoop final : public QueuedMessageLoop {
public:
    struct PostAttempt {
        std::uint64_t atMs;  // virtual time of the attempt
        MessageId message;
        bool accepted;
    };

    explicit VirtualTimeMessageLoop(LocalTime start = VirtualClock::kDefaultStart, std::uint32_t startTick = 0);

    bool Post(Window& window, MessageId message, WParam wParam = 0, LParam lParam = 0) override;
    void Sleep(std::uint32_t periodMs) override;
    const Clock& GetClock() const override { return clock_; }

    // The same clock, for code (such as a simulated controller) that must run
    // on the loop's virtual time.
    VirtualClock& GetVirtualClock() { return clock_; }

    // Virtual milliseconds since the loop was made.
    std::uint64_t ElapsedMs() const { return clock_.ElapsedMs(); }

    // The next `count` posts fail (return false, queue nothing).
    void FailNextPosts(std::size_t count);

    std::vector<PostAttempt> PostAttempts() const;

protected:
    std::uint64_t NowMs() const override { return clock_.ElapsedMs(); }
    void Idle(std::optional<std::uint64_t> until) override;

private:
    VirtualClock clock_;
    mutable std::mutex postMutex_;
    std::size_t failingPosts_ = 0;
    std::vector<PostAttempt> attempts_;
};

}  // namespace overta::platform
