// A window for loop tests: writes every delivery, with the loop's virtual
// time, into a shared event list, and runs an optional reaction per message
// or timer so a test can post, re-arm or quit from inside a handler.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/VirtualTimeMessageLoop.h"

namespace overta::platform::test {

class RecordingWindow : public Window {
public:
    RecordingWindow(VirtualTimeMessageLoop& loop, std::string name, std::vector<std::string>& events)
        : loop_(loop), name_(std::move(name)), events_(events) {}

    void OnMessage(MessageId message, WParam wParam, LParam lParam) override {
        Record("msg " + std::to_string(message) + " " + std::to_string(wParam) + " " + std::to_string(lParam));
        if (onMessage) {
            onMessage(message);
        }
    }
    void OnTimer(TimerId timer) override {
        Record("tick " + std::to_string(timer));
        if (onTimer) {
            onTimer(timer);
        }
    }
    void OnPaint() override { Record("paint"); }

    std::function<void(MessageId)> onMessage;
    std::function<void(TimerId)> onTimer;

private:
    void Record(const std::string& what) {
        events_.push_back(std::to_string(loop_.ElapsedMs()) + " " + name_ + " " + what);
    }

    VirtualTimeMessageLoop& loop_;
    std::string name_;
    std::vector<std::string>& events_;
};

}  // namespace overta::platform::test
