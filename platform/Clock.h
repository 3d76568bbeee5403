// Local time and the millisecond tick count, injectable so that tests (and
// the simulated controller) see the same virtual time as the message loop.
#pragma once

#include <cstdint>

namespace overta::platform {

// Calendar fields of the local time, as the tools use them in records and
// file names: month 1..12, day 1..31, hour 0..23, milliseconds 0..999.
struct LocalTime {
    int year = 0;
    int month = 0;
    int day = 0;
    int hour = 0;
    int minute = 0;
    int second = 0;
    int milliseconds = 0;

    friend bool operator==(const LocalTime&, const LocalTime&) = default;
};

class Clock {
public:
    virtual ~Clock() = default;

    virtual LocalTime Now() const = 0;

    // Milliseconds since an arbitrary start; wraps around after 2^32 ms like
    // the system tick count, so differences must be taken in 32 bits.
    virtual std::uint32_t TickCount() const = 0;
};

}  // namespace overta::platform
