// The virtual-time loop on its own terms: when things happen in virtual time
// (timer phase and coalescing, sleeps, modal waits), failed posts. What every
// loop does is in MessageLoopContractTest.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>

#include "platform/ScriptedMessageBoxes.h"
#include "platform/VirtualTimeMessageLoop.h"
#include "tests/platform/RecordingWindow.h"

namespace overta::platform {
namespace {

using test::RecordingWindow;
using ::testing::ElementsAre;

// Both windows stamp every delivery with the loop's elapsed virtual milliseconds. Expected lists
// therefore pin exact times as well as order.
class VirtualLoopTest : public ::testing::Test {
protected:
    VirtualTimeMessageLoop loop;
    std::vector<std::string> events;
    RecordingWindow a{loop, "a", events};
    RecordingWindow b{loop, "b", events};
};

// Timers with periods of 200, 1000 and 3000 ms tick in time order. At 1000, a's timer 1 comes
// before b's timer 4 because it was set first, and at 3000 a's timer 1 comes before timer 3 for
// the same reason.
TEST_F(VirtualLoopTest, TimersOfSeveralPeriodsTickInTimeOrderWithTiesInSettingOrder) {
    loop.SetTimer(a, 1, 1000);
    loop.SetTimer(b, 4, 200);
    loop.SetTimer(a, 3, 3000);
    b.onTimer = [&](TimerId) {
        if (loop.ElapsedMs() == 1000) {
            // b kills its own timer after its 1000 ms tick, so b has five ticks and none after
            // 1000.
            loop.KillTimer(b, 4);
        }
    };
    a.onTimer = [&](TimerId id) {
        if (id == 3) {
            loop.Quit(7);
        }
    };
    EXPECT_EQ(loop.Run(), 7);
    EXPECT_THAT(events, ElementsAre("200 b tick 4", "400 b tick 4", "600 b tick 4", "800 b tick 4",
                                    "1000 a tick 1", "1000 b tick 4", "2000 a tick 1", "3000 a tick 1",
                                    "3000 a tick 3"));
}

TEST_F(VirtualLoopTest, PostedMessagesComeFirstThenPaintThenTimers) {
    loop.SetTimer(a, 1, 10);
    a.onTimer = [&](TimerId) {
        loop.Invalidate(b);
        loop.Invalidate(b);  // one paint however often
        loop.Post(b, 1284);
        loop.Post(a, 1281, 5, -6);
        loop.KillTimer(a, 1);
    };
    b.onMessage = [&](MessageId) { loop.Quit(0); };
    // Run returns at the quit raised by b's message. a's 1281 was queued before that quit, so it
    // is still delivered.
    EXPECT_EQ(loop.Run(), 0);
    // The quit follows the messages queued before it; the paint waits behind
    // the quit, so this Run ends before it is painted.
    EXPECT_THAT(events, ElementsAre("10 a tick 1", "10 b msg 1284 0 0", "10 a msg 1281 5 -6"));
    // Even with nothing else queued, the new quit ends Run before the pending paint.
    loop.Quit(1);
    EXPECT_EQ(loop.Run(), 1);
    EXPECT_EQ(events.back(), "10 a msg 1281 5 -6");  // the quit still outranks the paint
    loop.ProcessPendingPaint();
    EXPECT_EQ(events.back(), "10 b paint");
}

// The steps share one loop, so their order matters. For example, "already taken" relies on the
// previous step's paints having been taken. Events are cleared after each action, so only what the
// following ProcessPendingPaint paints is compared.
TEST_F(VirtualLoopTest, PendingPaintsAreTakenOnceWhoeverTakesThem) {
    struct Step {
        const char* name;
        std::function<void()> act;
        std::vector<std::string> painted;  // by the ProcessPendingPaint that follows
    };
    const Step steps[] = {
        {"nothing invalid", [] {}, {}},
        {"two windows", [&] { loop.Invalidate(a), loop.Invalidate(b); }, {"0 a paint", "0 b paint"}},
        {"already taken", [] {}, {}},
        {"forgotten before its paint", [&] { loop.Invalidate(a), loop.Forget(a); }, {}},
        {"one forgotten, one left", [&] { loop.Invalidate(a), loop.Invalidate(b), loop.Forget(a); }, {"0 b paint"}},
        {"painted by the loop",
         [&] {
             // Run paints a before b's 10 ms tick quits, because a paint comes before a due timer.
             // ProcessPendingPaint then finds nothing left.
             loop.Invalidate(a);
             loop.SetTimer(b, 1, 10);
             b.onTimer = [&](TimerId) { loop.KillTimer(b, 1), loop.Quit(0); };
             loop.Run();
         },
         {}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.act();
        events.clear();
        loop.ProcessPendingPaint();
        EXPECT_EQ(events, step.painted);
    }
}

// The Sleep makes b's timer due at 10 without ticking. Run then delivers the queued message, then
// a's paint, then the due tick.
TEST_F(VirtualLoopTest, APaintComesBeforeADueTimer) {
    loop.SetTimer(b, 1, 10);
    loop.Sleep(10);
    loop.Invalidate(a);
    loop.Post(a, 1);
    b.onTimer = [&](TimerId) { loop.Quit(0); };
    loop.Run();
    EXPECT_THAT(events, ElementsAre("10 a msg 1 0 0", "10 a paint", "10 b tick 1"));
}

// The first tick sleeps from 1000 to 4500, missing the periods due at 2000, 3000 and 4000. Those
// become one tick at 4500. The next tick comes at 5000, keeping the 1000 ms phase instead of
// moving to 5500.
TEST_F(VirtualLoopTest, BusyHandlerCoalescesMissedPeriodsAndKeepsThePhase) {
    loop.SetTimer(a, 2, 1000);
    int ticks = 0;
    a.onTimer = [&](TimerId) {
        if (++ticks == 1) {
            loop.Sleep(3500);  // a long synchronous operation
        } else if (ticks == 3) {
            loop.Quit(0);
        }
    };
    loop.Run();
    EXPECT_THAT(events, ElementsAre("1000 a tick 2", "4500 a tick 2", "5000 a tick 2"));
}

// At 2500, a's timer 3 is set again with a 2000 ms period counted from then. It ticks at 4500 and
// 6500, and the tick that was due at 3000 never happens.
TEST_F(VirtualLoopTest, SettingATimerAgainRearmsItFromNowWithTheNewPeriod) {
    loop.SetTimer(a, 3, 3000);
    loop.SetTimer(b, 9, 2500);
    b.onTimer = [&](TimerId) {
        loop.KillTimer(b, 9);
        loop.SetTimer(a, 3, 2000);  // as a re-enumeration does with the watch
    };
    int ticks = 0;
    a.onTimer = [&](TimerId) {
        if (++ticks == 2) {
            loop.Quit(0);
        }
    };
    loop.Run();
    EXPECT_THAT(events, ElementsAre("2500 b tick 9", "4500 a tick 3", "6500 a tick 3"));
}

// Sixty-one ticks at 1000 ms intervals end at 61000. Elapsed time stops there because the quit
// ends Run at once, with no real waiting.
TEST_F(VirtualLoopTest, SixtySecondsOfOneSecondTicksRunOnVirtualTime) {
    loop.SetTimer(a, 1, 1000);
    int ticks = 0;
    a.onTimer = [&](TimerId) {
        if (++ticks == 61) {
            loop.Quit(0);
        }
    };
    loop.Run();
    EXPECT_EQ(events.size(), 61u);
    EXPECT_EQ(events.back(), "61000 a tick 1");
    EXPECT_EQ(loop.ElapsedMs(), 61000u);
}

// A bounded Run: the quit code when the quit comes in time; otherwise
// nothing, after exactly the bound, with the loop still usable.
TEST_F(VirtualLoopTest, RunAtMostEndsWithTheQuitOrAfterItsBound) {
    loop.SetTimer(a, 1, 1000);
    int ticks = 0;
    a.onTimer = [&](TimerId) {
        if (++ticks == 3) loop.Quit(7);
    };
    // The quit raised by the third tick, at 3000 ms, arrives within the bound, so RunAtMost
    // returns 7.
    EXPECT_EQ(loop.RunAtMost(10000), 7);
    EXPECT_EQ(loop.ElapsedMs(), 3000u);

    a.onTimer = nullptr;
    // With the reaction removed, ticks at 4000 and 5000 quit nothing. RunAtMost returns nullopt
    // after exactly 2500 ms, at 5500.
    EXPECT_EQ(loop.RunAtMost(2500), std::nullopt);
    EXPECT_EQ(loop.ElapsedMs(), 5500u);
    loop.Quit(2);
    // A quit already pending is returned even with a zero bound.
    EXPECT_EQ(loop.RunAtMost(0), 2);
}

TEST_F(VirtualLoopTest, SleepAdvancesTimeWithoutDelivering) {
    // Ten 100 ms periods pass during the 1000 ms sleep. After it, both the elapsed time and the
    // default loop's tick count read 1000, and nothing has been delivered.
    loop.SetTimer(a, 1, 100);
    loop.Post(b, 1);
    loop.Sleep(1000);
    EXPECT_EQ(loop.ElapsedMs(), 1000u);
    EXPECT_EQ(loop.GetClock().TickCount(), 1000u);
    EXPECT_TRUE(events.empty());
    // The message was queued before the quit, so it is delivered. The coalesced tick ranks after
    // the quit and does not come in this Run.
    loop.Quit(0);
    loop.Run();
    // The message was queued first; the ten missed periods are one tick, but
    // it comes after the quit, so nothing ticks before the Run ends.
    EXPECT_THAT(events, ElementsAre("1000 b msg 1 0 0"));
}

TEST_F(VirtualLoopTest, FailedPostsQueueNothingAndAreLoggedWithTheirTime) {
    // The next two posts are made to fail. Every attempt is logged with its virtual time, its
    // message and whether it was accepted, and only the accepted 1281 is delivered later.
    loop.FailNextPosts(2);
    EXPECT_FALSE(loop.Post(a, 1284));
    loop.Sleep(10);
    EXPECT_FALSE(loop.Post(a, 1284));
    EXPECT_TRUE(loop.Post(a, 1281));
    const auto attempts = loop.PostAttempts();
    ASSERT_EQ(attempts.size(), 3u);
    EXPECT_EQ(attempts[0].atMs, 0u);
    EXPECT_FALSE(attempts[0].accepted);
    EXPECT_EQ(attempts[1].atMs, 10u);
    EXPECT_FALSE(attempts[1].accepted);
    EXPECT_EQ(attempts[2].message, 1281u);
    EXPECT_TRUE(attempts[2].accepted);
    loop.Quit(0);
    loop.Run();
    EXPECT_THAT(events, ElementsAre("10 a msg 1281 0 0"));
}

// The box holds for 3500 ms from time 0. b's 1000 ms timer ticks at 1000, 2000 and 3000 meanwhile,
// and a's handler then resumes at 3500 with the answer.
TEST_F(VirtualLoopTest, TimersTickUnderAModalBoxAndTheHandlerResumesAfterIt) {
    ScriptedMessageBoxes boxes(loop);
    boxes.Script(BoxAnswer::Yes, 3500);
    loop.SetTimer(b, 4, 1000);
    a.onMessage = [&](MessageId) {
        const BoxAnswer answer = boxes.Show(&a, "Do you want to ERASE Firmware !?", "Information!",
                                            BoxButtons::YesNo, BoxIcon::Warning);
        events.push_back(std::to_string(loop.ElapsedMs()) + " answer " + (answer == BoxAnswer::Yes ? "yes" : "no"));
        loop.Quit(0);
    };
    loop.Post(a, 1);
    loop.Run();
    EXPECT_THAT(events, ElementsAre("0 a msg 1 0 0", "1000 b tick 4", "2000 b tick 4", "3000 b tick 4",
                                    "3500 answer yes"));
}

// The box would hold for 60000 ms, but b's tick at 1000 quits with 9. That quit ends the box's
// wait at 1000, a's handler continues and records its line, and the outer Run then returns 9.
TEST_F(VirtualLoopTest, AQuitUnderAModalBoxClosesItsWaitAndEndsTheOuterRun) {
    ScriptedMessageBoxes boxes(loop);
    boxes.Script(BoxAnswer::Ok, 60000);
    loop.SetTimer(b, 1, 1000);
    b.onTimer = [&](TimerId) { loop.Quit(9); };
    a.onMessage = [&](MessageId) {
        boxes.Show(nullptr, "text", "Error!", BoxButtons::Ok, BoxIcon::Error);
        events.push_back(std::to_string(loop.ElapsedMs()) + " box closed");
    };
    loop.Post(a, 1);
    EXPECT_EQ(loop.Run(), 9);
    EXPECT_THAT(events, ElementsAre("0 a msg 1 0 0", "1000 b tick 1", "1000 box closed"));
}

// AddMilliseconds carries from milliseconds up through years. For example, 6 ms plus 994 reaches
// 1000, which turns into second 6 with 0 ms. Crossing February gives the 29th in 2024 and 1 March
// in 2025.
TEST(VirtualClockTest, LocalTimeRunsOnFromTheStartAcrossDayMonthAndYear) {
    const struct {
        LocalTime start;
        std::uint64_t ms;
        LocalTime expected;
    } cases[] = {
        {{2025, 1, 2, 3, 4, 5, 6}, 0, {2025, 1, 2, 3, 4, 5, 6}},
        {{2025, 1, 2, 3, 4, 5, 6}, 994, {2025, 1, 2, 3, 4, 6, 0}},
        {{2025, 1, 2, 3, 4, 5, 6}, 61000, {2025, 1, 2, 3, 5, 6, 6}},
        {{2024, 2, 28, 23, 59, 59, 999}, 1, {2024, 2, 29, 0, 0, 0, 0}},  // leap year
        {{2025, 2, 28, 23, 59, 59, 999}, 1, {2025, 3, 1, 0, 0, 0, 0}},
        {{2025, 12, 31, 23, 0, 0, 0}, 3600000, {2026, 1, 1, 0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(AddMilliseconds(c.start, c.ms), c.expected) << c.ms;
    }
}

TEST(VirtualClockTest, TheLoopsClockFollowsVirtualTimeAndTheTickCountWraps) {
    // The loop starts from a given local time and tick count. Sleeping 600 ms from 23:59:59.500 on
    // 30 June reaches 00:00:00.100 on 1 July.
    VirtualTimeMessageLoop loop(LocalTime{2025, 6, 30, 23, 59, 59, 500}, 0xFFFFFF00u);
    loop.Sleep(600);
    EXPECT_EQ(loop.GetClock().Now(), (LocalTime{2025, 7, 1, 0, 0, 0, 100}));
    EXPECT_EQ(loop.GetVirtualClock().TickCount(), 0x00000158u);  // 0xFFFFFF00 + 600, 32 bits
    // Unsigned 32-bit subtraction across the wrap still gives the 600 ms that passed: 0x158 minus
    // 0xFFFFFF00, taken modulo 2^32.
    EXPECT_EQ(static_cast<std::uint32_t>(loop.GetClock().TickCount() - 0xFFFFFF00u), 600u);
}

}  // namespace
}  // namespace overta::platform
