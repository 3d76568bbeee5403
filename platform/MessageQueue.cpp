/*
 * Posting threads add messages, quit requests and invalidations under one mutex, then wake the
 * loop's thread through the condition variable and the optional wake-up hook. The loop's thread
 * calls Take again and again; it applies the delivery order and returns one item at a time for
 * Deliver to hand to a window. WaitForWork wakes only for posted, quit or paint work, never for
 * timers, so the caller bounds its sleep with NextTimerDue.
 */
#include "platform/MessageQueue.h"

#include <algorithm>

namespace overta::platform {

// A Quit delivery has a null window and only carries the exit code, so nothing is called for it.
void Deliver(const Delivery& delivery) {
    switch (delivery.kind) {
    case Delivery::Kind::Message:
        delivery.window->OnMessage(delivery.message, delivery.wParam, delivery.lParam);
        break;
    case Delivery::Kind::Paint:
        delivery.window->OnPaint();
        break;
    case Delivery::Kind::Timer:
        delivery.window->OnTimer(delivery.timer);
        break;
    case Delivery::Kind::Quit:
        break;
    }
}

bool MessageQueue::Post(Window& window, MessageId message, WParam wParam, LParam lParam) {
    {
        std::lock_guard lock(mutex_);
        // The bound is checked under the lock, so two posting threads cannot both slip past it; a
        // refused post wakes no one.
        if (posted_.size() >= kMaxPostedMessages) {
            return false;
        }
        posted_.push_back({&window, message, wParam, lParam});
    }
    workArrived_.notify_all();
    if (wakeUp_) wakeUp_();
    return true;
}

void MessageQueue::RequestQuit(int exitCode) {
    {
        std::lock_guard lock(mutex_);
        // A second request made before the first is taken overwrites its exit code.
        quit_ = exitCode;
    }
    workArrived_.notify_all();
    if (wakeUp_) wakeUp_();
}

bool MessageQueue::QuitPending() const {
    std::lock_guard lock(mutex_);
    return quit_.has_value();
}

void MessageQueue::SetTimer(Window& window, TimerId timer, std::uint32_t periodMs, std::uint64_t now) {
    std::lock_guard lock(mutex_);
    // A zero period would tick without end and starve everything below it;
    // the desktop system raises such periods to its minimum, here 1 ms.
    const std::uint32_t period = std::max<std::uint32_t>(periodMs, 1);
    auto it = std::find_if(timers_.begin(), timers_.end(),
                           [&](const Timer& t) { return t.window == &window && t.id == timer; });
    // An existing timer is re-armed from now and takes a fresh order, so among equal due times it
    // goes after timers set earlier.
    if (it == timers_.end()) {
        timers_.push_back({&window, timer, period, now + period, nextOrder_++});
    } else {
        it->periodMs = period;
        it->due = now + period;
        it->order = nextOrder_++;
    }
}

bool MessageQueue::KillTimer(Window& window, TimerId timer) {
    std::lock_guard lock(mutex_);
    auto it = std::find_if(timers_.begin(), timers_.end(),
                           [&](const Timer& t) { return t.window == &window && t.id == timer; });
    if (it == timers_.end()) {
        return false;
    }
    timers_.erase(it);
    return true;
}

void MessageQueue::Invalidate(Window& window) {
    {
        std::lock_guard lock(mutex_);
        // A window already listed keeps its place, so the paint is coalesced and no one is woken.
        if (std::find(invalid_.begin(), invalid_.end(), &window) != invalid_.end()) {
            return;
        }
        invalid_.push_back(&window);
        paintsWaiting_.store(true, std::memory_order_release);
    }
    workArrived_.notify_all();
    if (wakeUp_) wakeUp_();
}

void MessageQueue::Forget(Window& window) {
    std::lock_guard lock(mutex_);
    std::erase_if(posted_, [&](const Posted& p) { return p.window == &window; });
    std::erase(invalid_, &window);
    // The flag is cleared only when the forgotten window was the last one waiting for a paint.
    paintsWaiting_.store(!invalid_.empty(), std::memory_order_release);
    std::erase_if(timers_, [&](const Timer& t) { return t.window == &window; });
}

std::optional<Delivery> MessageQueue::Take(std::uint64_t now, bool consumeQuit) {
    std::lock_guard lock(mutex_);
    if (!posted_.empty()) {
        const Posted p = posted_.front();
        posted_.pop_front();
        return Delivery{Delivery::Kind::Message, p.window, p.message, p.wParam, p.lParam, 0, 0};
    }
    // Reached only once no posted message is left, so messages queued before the quit are
    // delivered first; without consumeQuit the same quit is returned on every call.
    if (quit_) {
        Delivery d{Delivery::Kind::Quit, nullptr, 0, 0, 0, 0, *quit_};
        if (consumeQuit) {
            quit_.reset();
        }
        return d;
    }
    if (!invalid_.empty()) {
        Window* w = invalid_.front();
        invalid_.erase(invalid_.begin());
        paintsWaiting_.store(!invalid_.empty(), std::memory_order_release);
        return Delivery{Delivery::Kind::Paint, w, 0, 0, 0, 0, 0};
    }
    auto due = timers_.end();
    for (auto it = timers_.begin(); it != timers_.end(); ++it) {
        // Picks the earliest due time among timers already due, with equal times going to the
        // lower order; a timer not yet due is never picked.
        if (it->due <= now &&
            (due == timers_.end() || it->due < due->due || (it->due == due->due && it->order < due->order))) {
            due = it;
        }
    }
    if (due == timers_.end()) {
        return std::nullopt;
    }
    // Every period that has fully passed is folded into this one tick; the
    // next tick keeps the timer's phase.
    const std::uint64_t missed = (now - due->due) / due->periodMs;
    due->due += (missed + 1) * due->periodMs;
    return Delivery{Delivery::Kind::Timer, due->window, 0, 0, 0, due->id, 0};
}

std::vector<Window*> MessageQueue::TakePaints() {
    // A window invalidated on another thread just now is painted on the
    // next call, as if it had come a moment later.
    if (!paintsWaiting_.load(std::memory_order_acquire)) return {};
    std::lock_guard lock(mutex_);
    std::vector<Window*> paints;
    // Swapping hands over the whole list in invalidation order and leaves invalid_ empty.
    paints.swap(invalid_);
    paintsWaiting_.store(false, std::memory_order_release);
    return paints;
}

std::optional<std::uint64_t> MessageQueue::NextTimerDue() const {
    std::lock_guard lock(mutex_);
    std::optional<std::uint64_t> earliest;
    for (const Timer& t : timers_) {
        if (!earliest || t.due < *earliest) {
            earliest = t.due;
        }
    }
    return earliest;
}

// Called only with mutex_ held, from the wait predicates; timers are left out on purpose.
bool MessageQueue::HasWorkLocked() const {
    return !posted_.empty() || quit_.has_value() || !invalid_.empty();
}

void MessageQueue::WaitForWork(std::optional<std::chrono::steady_clock::time_point> deadline) {
    std::unique_lock lock(mutex_);
    if (deadline) {
        // The predicate returns at once when work is already waiting and absorbs spurious
        // wake-ups.
        workArrived_.wait_until(lock, *deadline, [&] { return HasWorkLocked(); });
    } else {
        workArrived_.wait(lock, [&] { return HasWorkLocked(); });
    }
}

}  // namespace overta::platform
