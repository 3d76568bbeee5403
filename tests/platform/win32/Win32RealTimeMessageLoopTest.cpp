// The real-time loop on Windows sleeps on the thread's own message queue:
// what a window of the thread receives from the system is dispatched while
// the loop waits, between our own posts and timers, and a post from another
// thread wakes the wait.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

#include "platform/RealTimeMessageLoop.h"

namespace overta::platform {
namespace {

constexpr UINT kSystemMessage = WM_APP + 7;

// Records our own deliveries; quits on message 2.
class Recorder final : public Window {
public:
    explicit Recorder(RealTimeMessageLoop& loop) : loop_(loop) {}
    void OnMessage(MessageId message, WParam wParam, LParam) override {
        events.push_back("msg " + std::to_string(message) + " " + std::to_string(wParam));
        if (message == 2) loop_.Quit(5);
    }
    void OnTimer(TimerId timer) override { events.push_back("tick " + std::to_string(timer)); }
    std::vector<std::string> events;

private:
    RealTimeMessageLoop& loop_;
};

// A message-only window whose procedure hands what the system sends it on
// to the loop, as the device-change window does.
struct SystemWindow {
    static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
        if (message == kSystemMessage) {
            auto* self = reinterpret_cast<SystemWindow*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
            self->seenOnThread = ::GetCurrentThreadId();
            self->loop->Post(*self->target, 1, static_cast<WParam>(wParam));
            return 0;
        }
        return ::DefWindowProcW(window, message, wParam, lParam);
    }
    SystemWindow(RealTimeMessageLoop& l, Window& t) : loop(&l), target(&t) {
        WNDCLASSW windowClass{};
        windowClass.lpfnWndProc = Procedure;
        windowClass.hInstance = ::GetModuleHandleW(nullptr);
        windowClass.lpszClassName = L"OvertaLoopTestWindow";
        ::RegisterClassW(&windowClass);
        handle = ::CreateWindowExW(0, windowClass.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                   windowClass.hInstance, nullptr);
        ::SetWindowLongPtrW(handle, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    }
    ~SystemWindow() { ::DestroyWindow(handle); }
    RealTimeMessageLoop* loop;
    Window* target;
    HWND handle = nullptr;
    DWORD seenOnThread = 0;
};

TEST(Win32RealTimeMessageLoop, SystemMessagesAreDispatchedOnTheLoopThreadWhileItWaits) {
    RealTimeMessageLoop loop;
    Recorder recorder(loop);
    SystemWindow window(loop, recorder);
    ASSERT_NE(window.handle, nullptr);

    // Another thread sends the window a system message and, later, posts
    // our own quit message; nothing else would wake the loop (no timer).
    std::thread sender([&] {
        ::PostMessageW(window.handle, kSystemMessage, 41, 0);
        ::Sleep(50);
        loop.Post(recorder, 2, 0);
    });
    const int code = loop.Run();
    sender.join();

    EXPECT_EQ(code, 5);
    EXPECT_EQ(window.seenOnThread, ::GetCurrentThreadId());
    EXPECT_EQ(recorder.events, (std::vector<std::string>{"msg 1 41", "msg 2 0"}));
}

TEST(Win32RealTimeMessageLoop, TimersStillTickBetweenSystemMessages) {
    RealTimeMessageLoop loop;
    Recorder recorder(loop);
    SystemWindow window(loop, recorder);
    loop.SetTimer(recorder, 3, 20);
    ::PostMessageW(window.handle, kSystemMessage, 9, 0);
    loop.RunFor(70);
    ASSERT_FALSE(recorder.events.empty());
    EXPECT_EQ(recorder.events.front(), "msg 1 9");
    EXPECT_GE(std::count(recorder.events.begin(), recorder.events.end(), "tick 3"), 2);
}

}  // namespace
}  // namespace overta::platform
