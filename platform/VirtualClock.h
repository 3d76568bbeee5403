// A clock on virtual time: a fixed starting local time and tick count plus
// the milliseconds the virtual-time loop has let pass. Nothing moves it but
// Advance, so a test sees the same times on every run.
//
// The default start, 2025-01-02 03:04:05.006, has a different value in every
// field so that a field read in place of another shows up in a test.
//
// Reads are safe from any thread (a simulated controller may run its own);
// only the loop's thread advances it.
#pragma once

#include <atomic>
#include <cstdint>

#include "platform/Clock.h"

namespace overta::platform {

class VirtualClock final : public Clock {
public:
    static constexpr LocalTime kDefaultStart{2025, 1, 2, 3, 4, 5, 6};

    explicit VirtualClock(LocalTime start = kDefaultStart, std::uint32_t startTick = 0);

    LocalTime Now() const override;
    std::uint32_t TickCount() const override;

    // Virtual milliseconds since the start.
    std::uint64_t ElapsedMs() const { return elapsedMs_.load(); }

    void Advance(std::uint64_t ms) { elapsedMs_.fetch_add(ms); }

    // Moves to `elapsedMs` when that lies ahead; time never runs backwards.
    void AdvanceTo(std::uint64_t elapsedMs);

private:
    LocalTime start_;
    std::uint32_t startTick_;
    std::atomic<std::uint64_t> elapsedMs_{0};
};

// The civil time `ms` milliseconds after `start` (no time zone, no daylight
// saving: the virtual clock's local time simply runs on).
LocalTime AddMilliseconds(const LocalTime& start, std::uint64_t ms);

}  // namespace overta::platform
