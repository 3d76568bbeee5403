/*
 * TickCount truncates monotonic milliseconds to 32 bits, wrapping every 49.7 days.
 */
#include "platform/SystemClock.h"

namespace overta::platform {

std::uint32_t SystemClock::TickCount() const { return static_cast<std::uint32_t>(MonotonicMs()); }

}  // namespace overta::platform
