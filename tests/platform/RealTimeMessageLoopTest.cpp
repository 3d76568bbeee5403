// The real-time loop: the same rules as the virtual loop, on the machine's
// clock. No timing is asserted, only order and outcome.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <thread>

#include "platform/RealTimeMessageLoop.h"

namespace overta::platform {
namespace {

using ::testing::ElementsAre;

// This window turns each message and tick into a short string and passes it to the callback. It
// does not override OnPaint.
class ListWindow : public Window {
public:
    explicit ListWindow(std::function<void(const std::string&)> onEvent) : onEvent_(std::move(onEvent)) {}
    void OnMessage(MessageId message, WParam, LParam) override { onEvent_("msg " + std::to_string(message)); }
    void OnTimer(TimerId timer) override { onEvent_("tick " + std::to_string(timer)); }

private:
    std::function<void(const std::string&)> onEvent_;
};

TEST(RealTimeLoopTest, PostsFromAnotherThreadWakeTheLoopAndQuitEndsRunWithItsCode) {
    RealTimeMessageLoop loop;
    std::vector<std::string> events;
    // The quit waits for 1282, which the other thread posts second, so both messages must be
    // delivered in their posting order.
    ListWindow page([&](const std::string& e) {
        events.push_back(e);
        if (e == "msg 1282") {
            loop.Quit(-2);
        }
    });
    std::thread reader([&] {
        loop.Post(page, 1284);
        loop.Post(page, 1282);
    });
    EXPECT_EQ(loop.Run(), -2);
    // The thread is joined after Run; both posts were delivered by then, so the thread has
    // finished posting.
    reader.join();
    EXPECT_THAT(events, ElementsAre("msg 1284", "msg 1282"));
}

TEST(RealTimeLoopTest, TimersTickAndTheQuitRequestEndsTheRun) {
    RealTimeMessageLoop loop;
    int ticks = 0;
    ListWindow page([&](const std::string& e) {
        // Only ticks of timer 4 are counted. The third one kills the timer and quits with 1.
        if (e == "tick 4" && ++ticks == 3) {
            loop.KillTimer(page, 4);
            loop.Quit(1);
        }
    });
    loop.SetTimer(page, 4, 5);
    EXPECT_EQ(loop.Run(), 1);
    EXPECT_EQ(ticks, 3);
}

TEST(RealTimeLoopTest, RunForReturnsWithNothingToDoAndLeavesAQuitPending) {
    RealTimeMessageLoop loop;
    loop.RunFor(1);
    loop.Quit(6);
    // A pending quit is left for Run, and RunFor does not wait out its 60000 ms here.
    loop.RunFor(60000);  // returns at once: the quit belongs to Run
    EXPECT_EQ(loop.Run(), 6);
}

}  // namespace
}  // namespace overta::platform
