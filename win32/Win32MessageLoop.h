// The message loop on the thread's Windows message queue: the same queue of
// posted messages, paints and timers as every other loop of the tools (one
// order of delivery, MessageLoop.h), and while it has nothing to deliver it
// dispatches the thread's Windows messages, so windows paint, take keys and
// clicks and can be closed.
//
// The loop owns a message-only window, its pump. A post from any thread, a
// quit request and an invalidation post a wake message to the pump, and
// while a system modal loop runs, the earliest due timer of the queue arms a
// real window timer on it (the loop's own waits keep their time
// themselves). While the loop itself waits, the pump only ends the wait. While the system runs a
// modal loop of its own (a message box, the open-file dialog: RunSystemModal)
// that loop dispatches the pump's messages, and the pump delivers what is
// due: the page's timers tick and its posted messages arrive under a box as
// they do under the desktop's own boxes. A quit request ends such a loop as
// the desktop's quit message does: the pump posts the thread's quit message,
// which every system modal loop honours by ending (and passing on to the
// loop around it); the loop takes it away again once the last one has ended.
//
// Message filters see each Windows message the loop takes before it is
// translated and dispatched (the page's key pre-translation, the sheet's
// dialog keys); one that returns true has handled it.
//
// ProcessPendingPaint paints the invalidated windows of the queue, then the
// windows Windows has marked for repainting (their paint messages alone), at
// most every kRepaintPeriodMs: a download asks between any two records.
// Messages other windows send to the thread's windows are handled then too,
// as by every wait of the thread.
#pragma once

#include <windows.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/QueuedMessageLoop.h"
#include "platform/SystemClock.h"

namespace overta::win32 {

class Win32MessageLoop final : public platform::QueuedMessageLoop {
public:
    static constexpr std::uint64_t kRepaintPeriodMs = 10;

    // On the thread whose windows it serves.
    Win32MessageLoop();
    ~Win32MessageLoop() override;
    Win32MessageLoop(const Win32MessageLoop&) = delete;
    Win32MessageLoop& operator=(const Win32MessageLoop&) = delete;

    void SetTimer(platform::Window& window, platform::TimerId timer, std::uint32_t periodMs) override;
    void ProcessPendingPaint() override;
    void Sleep(std::uint32_t periodMs) override;
    const platform::Clock& GetClock() const override { return clock_; }

    using MessageFilter = std::function<bool(MSG&)>;
    // The filter stays until RemoveMessageFilter with the returned key.
    int AddMessageFilter(MessageFilter filter);
    void RemoveMessageFilter(int key);

    // Runs `modal`, a call into one of the system's modal loops, while the
    // loop's deliveries go on through the pump. Returns true when a quit
    // request ended it (or was pending already, in which case `modal` does
    // not run at all: a box asked for while the tool is ending is not shown).
    bool RunSystemModal(const std::function<void()>& modal);

protected:
    std::uint64_t NowMs() const override;
    void Idle(std::optional<std::uint64_t> until) override;

private:
    enum class Dispatcher { Loop, System };

    static LRESULT CALLBACK PumpProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    void OnPump();
    void Wake();
    // Sets the pump's timer for the earliest due timer while a system modal
    // loop runs, and takes it away otherwise.
    void ArmPumpTimer();
    bool InSystemModal() const;
    bool Filtered(MSG& message);

    platform::SystemClock clock_;
    HWND pump_ = nullptr;
    std::atomic<bool> wakePosted_{false};
    bool woken_ = false;
    bool quitPosted_ = false;
    std::vector<Dispatcher> dispatchers_;
    std::vector<std::pair<int, MessageFilter>> filters_;
    int nextFilterKey_ = 0;
    std::uint64_t lastRepaintMs_ = 0;
};

}  // namespace overta::win32
