#include "platform/SystemClock.h"

#include <windows.h>

namespace overta::platform {

LocalTime SystemClock::Now() const {
    SYSTEMTIME t{};
    ::GetLocalTime(&t);
    return LocalTime{t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond, t.wMilliseconds};
}

// The performance counter: monotonic, and finer than the tick count's 10 to
// 16 ms.
std::uint64_t MonotonicMs() {
    static const std::uint64_t frequency = [] {
        LARGE_INTEGER f{};
        ::QueryPerformanceFrequency(&f);
        return static_cast<std::uint64_t>(f.QuadPart);
    }();
    LARGE_INTEGER counter{};
    ::QueryPerformanceCounter(&counter);
    const auto ticks = static_cast<std::uint64_t>(counter.QuadPart);
    // Whole seconds first: ticks * 1000 could overflow after months of uptime.
    return ticks / frequency * 1000u + ticks % frequency * 1000u / frequency;
}

}  // namespace overta::platform
