// Acting on a window the code under test opens and waits on (a box, the file
// dialog, the disclaimer): looked for every 5 ms, no fixed delay, so a slow
// machine only waits longer. After 60 s it fails with what it awaited and
// acts anyway on what it found, so the wait under test still ends.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <chrono>
#include <functional>
#include <string>

namespace overta::gui::test {

// The shown window of type T: the modal one first, else any shown window.
template <typename T>
T* ShownWindow() {
    if (auto* modal = dynamic_cast<T*>(QApplication::activeModalWidget())) return modal;
    for (QWidget* top : QApplication::topLevelWidgets())
        if (auto* window = dynamic_cast<T*>(top); window && window->isVisible()) return window;
    return nullptr;
}

// Acts on the window of type T once it is shown and `ready` holds.
template <typename T>
void WhenShown(std::function<bool()> ready, std::function<void(T*)> act, std::string awaited) {
    auto* poll = new QTimer;
    const auto started = std::chrono::steady_clock::now();
    QObject::connect(poll, &QTimer::timeout, [=] {
        T* window = ShownWindow<T>();
        const bool late = std::chrono::steady_clock::now() - started > std::chrono::seconds(60);
        if (!late && (window == nullptr || !ready())) return;
        poll->stop();
        poll->deleteLater();
        if (late) ADD_FAILURE() << "awaited " << awaited << " for 60 s";
        if (window != nullptr) act(window);
    });
    poll->start(5);
}

}  // namespace overta::gui::test
