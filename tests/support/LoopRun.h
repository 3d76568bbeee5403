// Running a test's message loop to its quit request with a bound: a page
// that never asks to quit fails the test with what was awaited, after two
// hours of loop time (virtual time: milliseconds of real time), instead of
// hanging until CTest's time-out.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>

#include "platform/QueuedMessageLoop.h"

namespace overta::testing {

// What RunToQuit returns when no quit came: no exit code of a program.
inline constexpr int kNoQuitRequest = -1000;
inline constexpr std::uint32_t kQuitWaitMs = 2 * 60 * 60 * 1000;

inline int RunToQuit(platform::QueuedMessageLoop& loop, std::uint32_t limitMs = kQuitWaitMs) {
    const auto code = loop.RunAtMost(limitMs);
    EXPECT_TRUE(code.has_value()) << "awaited the loop's quit request: none within " << limitMs
                                  << " ms of loop time";
    return code.value_or(kNoQuitRequest);
}

}  // namespace overta::testing
