// The message loop on the window system's event loop: the same queue of
// posted messages, paints and timers as the terminal's loop (real time), but
// while it has nothing to deliver it runs Qt's event loop, so windows paint,
// take keys and mouse clicks and can be closed. A post from another thread
// wakes it through Qt's own cross-thread event queue.
//
// Qt's events (a key, a click, a close) are handled while the loop is idle,
// on the loop's thread, so a window's handlers never run inside a page
// handler: the same one-at-a-time rule as posted messages.
//
// ProcessPendingPaint paints the invalidated windows, then lets Qt make the
// repaints its widgets asked for (RepaintFlusher) — and nothing else — so a
// long synchronous step (a download) shows its progress without taking
// input meanwhile.
//
// Sleep blocks the thread and delivers nothing, as the desktop's Sleep does.
#pragma once

#include <QObject>

#include <chrono>
#include <vector>

#include "platform/QueuedMessageLoop.h"
#include "platform/SystemClock.h"

class QEventLoop;

namespace overta::gui {

// Makes the repaints Qt's widgets asked for, and nothing else, at most once
// per kRepaintPeriod: a download asks between every two records, and asking
// Qt each time costs more than the record (the window follows the page at
// most once per frame anyway).
class RepaintFlusher {
public:
    static constexpr std::chrono::milliseconds kRepaintPeriod{10};
    void Flush();

private:
    std::chrono::milliseconds last_{};
};

class GuiMessageLoop final : public platform::QueuedMessageLoop {
public:
    // A QApplication (or QGuiApplication) must exist on this thread.
    GuiMessageLoop();
    ~GuiMessageLoop() override;

    bool Post(platform::Window& window, platform::MessageId message, platform::WParam wParam = 0,
              platform::LParam lParam = 0) override;
    void Quit(int exitCode) override;
    void Invalidate(platform::Window& window) override;
    void ProcessPendingPaint() override;
    void Sleep(std::uint32_t periodMs) override;
    const platform::Clock& GetClock() const override { return clock_; }

protected:
    std::uint64_t NowMs() const override;
    void Idle(std::optional<std::uint64_t> until) override;

private:
    // Ends every Qt event loop an Idle runs (nested waits included), from
    // the loop's thread.
    void Wake();

    platform::SystemClock clock_;
    QObject waker_;
    std::vector<QEventLoop*> idling_;
    RepaintFlusher repaints_;
};

}  // namespace overta::gui
