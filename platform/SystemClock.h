// The machine's own local time and a monotonic millisecond tick count.
#pragma once

#include "platform/Clock.h"

#include <cstdint>

namespace overta::platform {

// Milliseconds of the machine's monotonic clock (CLOCK_MONOTONIC; the
// performance counter on Windows), which only goes forward: the time base
// of the real-time loops and paint pacing.
std::uint64_t MonotonicMs();

class SystemClock final : public Clock {
public:
    LocalTime Now() const override;
    std::uint32_t TickCount() const override;  // MonotonicMs(), wrapped to 32 bits
};

}  // namespace overta::platform
