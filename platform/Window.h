// A window as the message loop sees it: something that receives posted
// messages, timer ticks and, when it has been invalidated, a paint.
//
// Handlers run on the loop's thread, one at a time; a handler that posts a
// message never runs the receiver inside itself (posted, never sent), but a
// handler that opens a modal box runs a nested loop, so timer ticks and
// posted messages can arrive while it waits, exactly as under a modal box on
// the desktop system these tools come from.
#pragma once

#include <cstdint>

namespace overta::platform {

using MessageId = std::uint32_t;
using WParam = std::uintptr_t;
using LParam = std::intptr_t;
using TimerId = std::uint32_t;

class Window {
public:
    virtual ~Window() = default;

    // A message posted with MessageLoop::Post.
    virtual void OnMessage(MessageId message, WParam wParam, LParam lParam) = 0;

    // One tick of a timer set with MessageLoop::SetTimer. Periods that passed
    // while the thread was busy arrive as a single tick.
    virtual void OnTimer(TimerId timer) = 0;

    // The window was invalidated and the loop has nothing more urgent to do
    // (or ProcessPendingPaint was called). Windows without a picture of
    // their own keep the default.
    virtual void OnPaint() {}
};

}  // namespace overta::platform
