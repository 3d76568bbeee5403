// A cheap monotonic clock for pacing repaints: the kernel's coarse
// monotonic time (a few nanoseconds to read, a few milliseconds of
// resolution), where the window asks the time for every change a download
// makes and only needs to know whether a frame has passed.
#pragma once

#include <time.h>

#include <chrono>

namespace overta::gui {

inline std::chrono::milliseconds CoarseNow() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC_COARSE, &now);
    return std::chrono::milliseconds(static_cast<long long>(now.tv_sec) * 1000 + now.tv_nsec / 1000000);
}

}  // namespace overta::gui
