// The operator's request to stop a program from outside its window: Ctrl+C
// or SIGTERM on Linux, Ctrl+C, Ctrl+Break or the console window's closing
// on Windows. While a StopRequests lives, the first request calls `onStop`
// once, on a thread of its own (never inside a signal handler), and the
// program is not ended by the system's default handling; `onStop` must be
// safe to call from another thread (posting a quit request is).
//
// One at a time per process.
#pragma once

#include <functional>
#include <memory>

namespace overta::platform {

class StopRequests {
public:
    explicit StopRequests(std::function<void()> onStop);
    ~StopRequests();
    StopRequests(const StopRequests&) = delete;
    StopRequests& operator=(const StopRequests&) = delete;

private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace overta::platform
