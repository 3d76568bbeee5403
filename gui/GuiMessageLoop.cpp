#include "gui/GuiMessageLoop.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QEventLoop>
#include <QTimer>

#include <chrono>
#include <thread>
#include <utility>

namespace overta::gui {

void RepaintFlusher::Flush() {
    const std::chrono::milliseconds now(platform::MonotonicMs());
    if (now - last_ < kRepaintPeriod) return;
    last_ = now;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
}

GuiMessageLoop::GuiMessageLoop() = default;
GuiMessageLoop::~GuiMessageLoop() = default;

std::uint64_t GuiMessageLoop::NowMs() const { return platform::MonotonicMs(); }

void GuiMessageLoop::Wake() {
    // Queued to the loop's thread: safe from any thread, and a wake that
    // arrives before the wait starts is seen by it (Qt delivers it inside).
    QMetaObject::invokeMethod(
        &waker_,
        [this] {
            for (QEventLoop* loop : idling_) loop->quit();
        },
        Qt::QueuedConnection);
}

bool GuiMessageLoop::Post(platform::Window& window, platform::MessageId message, platform::WParam wParam,
                          platform::LParam lParam) {
    const bool queued = QueuedMessageLoop::Post(window, message, wParam, lParam);
    if (queued) Wake();
    return queued;
}

void GuiMessageLoop::Quit(int exitCode) {
    QueuedMessageLoop::Quit(exitCode);
    Wake();
}

void GuiMessageLoop::Invalidate(platform::Window& window) {
    QueuedMessageLoop::Invalidate(window);
    // Called from a handler (or from a Qt event inside an idle wait, which
    // must end so the paint is delivered).
    if (!idling_.empty()) Wake();
}

void GuiMessageLoop::ProcessPendingPaint() {
    QueuedMessageLoop::ProcessPendingPaint();
    repaints_.Flush();
}

void GuiMessageLoop::Sleep(std::uint32_t periodMs) {
    std::this_thread::sleep_for(std::chrono::milliseconds(periodMs));
}

void GuiMessageLoop::Idle(std::optional<std::uint64_t> until) {
    QEventLoop wait;
    QTimer deadline;
    deadline.setSingleShot(true);
    deadline.setTimerType(Qt::PreciseTimer);
    QObject::connect(&deadline, &QTimer::timeout, &wait, &QEventLoop::quit);
    if (until) {
        const std::uint64_t now = NowMs();
        if (*until <= now) return;
        deadline.start(static_cast<int>(*until - now));
    }
    idling_.push_back(&wait);
    // A post or quit made by a handler before this wait began has already
    // queued its wake; Qt delivers it inside exec, which then returns.
    wait.exec();
    idling_.pop_back();
}

}  // namespace overta::gui
