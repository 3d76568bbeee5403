// The message loop of a tool's user-interface thread: posted messages and
// timers delivered to windows, a modal run that ends on a quit request.
//
// Order of delivery, whenever the loop looks for work:
//   1. posted messages, first in first out;
//   2. a pending quit request (ends Run);
//   3. paints of invalidated windows, in the order they were invalidated;
//   4. timer ticks that are due, earliest due first, ties in the order the
//      timers were set.
// A timer's periods that passed while the thread was busy coalesce into one
// tick; the next tick stays on the timer's original phase (set at t0 with
// period p, it is due at t0 + k*p). Setting a timer that exists re-arms it
// from now with the new period.
//
// Threads: Post and Quit may be called from any thread (a device
// backend reports a removed controller from its reader thread). Everything
// else belongs to the loop's thread.
//
// Windows: the loop keeps plain pointers; a window that goes away while it
// still has timers, pending messages or a pending paint calls Forget first.
#pragma once

#include <cstdint>

#include "platform/Clock.h"
#include "platform/Window.h"

namespace overta::platform {

class MessageLoop {
public:
    virtual ~MessageLoop() = default;

    // Queues a message for the window. False when the message could not be
    // queued (a full queue, or a test asked for failures); the caller decides
    // whether to try again.
    virtual bool Post(Window& window, MessageId message, WParam wParam = 0, LParam lParam = 0) = 0;

    virtual void SetTimer(Window& window, TimerId timer, std::uint32_t periodMs) = 0;

    // False when the window had no such timer.
    virtual bool KillTimer(Window& window, TimerId timer) = 0;

    // Asks the innermost Run to end with the exit code once the posted
    // messages queued before the request have been delivered. A request made
    // while no Run is active ends the next Run at once.
    virtual void Quit(int exitCode) = 0;

    // Delivers messages, paints and ticks until a quit request; returns its
    // exit code and consumes the request. May be nested.
    virtual int Run() = 0;

    // A nested modal wait: delivers as Run does for periodMs of loop time and
    // returns. Returns early, leaving the request pending, when a quit is
    // requested. RunFor(0) delivers what is ready now and returns.
    virtual void RunFor(std::uint32_t periodMs) = 0;

    // Blocks the thread for periodMs without delivering anything.
    virtual void Sleep(std::uint32_t periodMs) = 0;

    // Marks the window for a paint (coalesced: one paint however often).
    virtual void Invalidate(Window& window) = 0;

    // Paints every invalidated window now, delivering nothing else: what a
    // long synchronous operation calls between its steps so that its
    // progress shows.
    virtual void ProcessPendingPaint() = 0;

    // Drops the window's pending messages, paint and timers.
    virtual void Forget(Window& window) = 0;

    // The clock on the loop's own time base.
    virtual const Clock& GetClock() const = 0;
};

}  // namespace overta::platform
