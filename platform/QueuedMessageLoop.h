// The part of a std-only message loop that does not depend on how time
// passes: Run, RunFor and the window calls over a MessageQueue. A backend
// says what "now" is and how to be idle until a given time.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>

#include "platform/MessageLoop.h"
#include "platform/MessageQueue.h"

namespace overta::platform {

class QueuedMessageLoop : public MessageLoop {
public:
    bool Post(Window& window, MessageId message, WParam wParam = 0, LParam lParam = 0) override;
    void SetTimer(Window& window, TimerId timer, std::uint32_t periodMs) override;
    bool KillTimer(Window& window, TimerId timer) override;
    void Quit(int exitCode) override;
    int Run() override;
    void RunFor(std::uint32_t periodMs) override;
    // Run with a bound, for callers that must not wait for ever (tests): the
    // quit code when a quit was requested within periodMs of loop time,
    // nullopt (and the loop left as RunFor leaves it) when none was.
    std::optional<int> RunAtMost(std::uint32_t periodMs);
    void Invalidate(Window& window) override;
    void ProcessPendingPaint() override;
    void Forget(Window& window) override;

    // A quit request waits for a Run: what a modal wait of a window front
    // end looks at to end.
    bool QuitPending() const { return queue_.QuitPending(); }

    // What the next Run does first, once, unless a quit request is already
    // pending then: a window front end's sheet appears as its modal loop
    // begins, after the page's start sequence, and not at all when the start
    // asked to quit.
    void WhenRunning(std::function<void()> first) { whenRunning_ = std::move(first); }

protected:
    // Loop time in milliseconds.
    virtual std::uint64_t NowMs() const = 0;

    // Nothing is ready: wait until loop time `until` (none: until something
    // is posted), returning early when something is posted.
    virtual void Idle(std::optional<std::uint64_t> until) = 0;

    MessageQueue& Queue() { return queue_; }

private:
    MessageQueue queue_;
    std::function<void()> whenRunning_;
};

}  // namespace overta::platform
