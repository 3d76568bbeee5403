/*
 * Civil-time arithmetic and the virtual clock built on it: a fixed start time and tick plus an
 * atomic count of elapsed milliseconds.
 */
#include "platform/VirtualClock.h"

#include <chrono>

namespace overta::platform {

LocalTime AddMilliseconds(const LocalTime& start, std::uint64_t ms) {
    using namespace std::chrono;
    const sys_days startDay{year{start.year} / month{static_cast<unsigned>(start.month)} /
                            day{static_cast<unsigned>(start.day)}};
    // Everything is summed as time since the epoch, so carries over days, months and leap years
    // come from the calendar: 2025-01-02 23:59:59.900 plus 200 ms gives 2025-01-03 00:00:00.100.
    const auto t = startDay + hours{start.hour} + minutes{start.minute} + seconds{start.second} +
                   milliseconds{start.milliseconds} + milliseconds{static_cast<std::int64_t>(ms)};
    const auto dayOf = floor<days>(t);
    const year_month_day ymd{dayOf};
    const hh_mm_ss hms{floor<milliseconds>(t - dayOf)};
    return LocalTime{static_cast<int>(ymd.year()),
                     static_cast<int>(static_cast<unsigned>(ymd.month())),
                     static_cast<int>(static_cast<unsigned>(ymd.day())),
                     static_cast<int>(hms.hours().count()),
                     static_cast<int>(hms.minutes().count()),
                     static_cast<int>(hms.seconds().count()),
                     static_cast<int>(hms.subseconds().count())};
}

VirtualClock::VirtualClock(LocalTime start, std::uint32_t startTick) : start_(start), startTick_(startTick) {}

LocalTime VirtualClock::Now() const {
    return AddMilliseconds(start_, elapsedMs_.load());
}

std::uint32_t VirtualClock::TickCount() const {
    // Wraps at 32 bits like a real tick count: startTick 4294967295 plus 2 ms gives 1.
    return static_cast<std::uint32_t>(startTick_ + elapsedMs_.load());
}

void VirtualClock::AdvanceTo(std::uint64_t elapsedMs) {
    std::uint64_t current = elapsedMs_.load();
    // A failed exchange reloads current, so the loop stops as soon as the stored value is at least
    // elapsedMs, keeping any larger value written concurrently.
    while (current < elapsedMs && !elapsedMs_.compare_exchange_weak(current, elapsedMs)) {
    }
}

}  // namespace overta::platform
