// The bookkeeping shared by every std-only message loop: the posted-message
// queue, the quit request, the windows waiting for a paint and the timers,
// and the one rule that picks what to deliver next (see MessageLoop.h for
// the order). Time is whatever the loop counts in, in milliseconds; the real
// loop passes steady-clock time, the virtual loop its virtual time.
//
// All members lock one mutex, so Post and RequestQuit are safe from any
// thread; WaitForWork lets the loop's thread sleep until one of them comes.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <vector>

#include "platform/Window.h"

namespace overta::platform {

// One thing for the loop to do.
struct Delivery {
    enum class Kind { Message, Quit, Paint, Timer };
    Kind kind = Kind::Message;
    Window* window = nullptr;
    MessageId message = 0;
    WParam wParam = 0;
    LParam lParam = 0;
    TimerId timer = 0;
    int exitCode = 0;
};

// Hands a delivery to its window (a quit has no window and is not handed on).
void Deliver(const Delivery& delivery);

class MessageQueue {
public:
    // The desktop system refuses posts beyond 10000 waiting messages; a loop
    // that falls that far behind is stuck, and a failed post is the caller's
    // signal, so the same bound applies here.
    static constexpr std::size_t kMaxPostedMessages = 10000;

    bool Post(Window& window, MessageId message, WParam wParam, LParam lParam);
    void RequestQuit(int exitCode);
    bool QuitPending() const;

    void SetTimer(Window& window, TimerId timer, std::uint32_t periodMs, std::uint64_t now);
    bool KillTimer(Window& window, TimerId timer);

    void Invalidate(Window& window);
    void Forget(Window& window);

    // The next delivery at time `now`, taken off the queue. A pending quit is
    // consumed only when consumeQuit is set (Run); a nested wait sees it and
    // leaves it for the Run below. Timers whose tick is taken move on to
    // their next due time after `now`.
    std::optional<Delivery> Take(std::uint64_t now, bool consumeQuit);

    // The windows waiting for a paint, taken off the list.
    std::vector<Window*> TakePaints();

    // Earliest due time of any timer.
    std::optional<std::uint64_t> NextTimerDue() const;

    // Sleeps until a message is posted, a quit is requested or a window is
    // invalidated, or until the deadline (none: no limit).
    void WaitForWork(std::optional<std::chrono::steady_clock::time_point> deadline);

    // Called, on the posting thread, after every post, quit request
    // and invalidation: for a loop that sleeps on something else than
    // WaitForWork (the system's own message queue). Set before the queue is
    // shared with other threads.
    void SetWakeUp(std::function<void()> wakeUp) { wakeUp_ = std::move(wakeUp); }

private:
    struct Posted {
        Window* window;
        MessageId message;
        WParam wParam;
        LParam lParam;
    };
    struct Timer {
        Window* window;
        TimerId id;
        std::uint32_t periodMs;
        std::uint64_t due;
        std::uint64_t order;  // ties between equal due times go by setting order
    };

    bool HasWorkLocked() const;

    mutable std::mutex mutex_;
    std::condition_variable workArrived_;
    std::deque<Posted> posted_;
    std::optional<int> quit_;
    std::vector<Window*> invalid_;
    // Whether invalid_ holds a window, readable without the mutex: a loop
    // that lets its windows repaint between the records of a download asks
    // thousands of times a second, and almost always for nothing.
    std::atomic<bool> paintsWaiting_{false};
    std::vector<Timer> timers_;
    std::uint64_t nextOrder_ = 0;
    std::function<void()> wakeUp_;
};

}  // namespace overta::platform
