// The machine's own local time and a monotonic millisecond tick count.
#pragma once

#include "platform/Clock.h"

namespace overta::platform {

class SystemClock final : public Clock {
public:
    LocalTime Now() const override;
    std::uint32_t TickCount() const override;  // CLOCK_MONOTONIC, wrapped to 32 bits
};

}  // namespace overta::platform
