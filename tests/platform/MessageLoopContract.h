// The contract every message loop keeps, whatever moves its time (virtual,
// the machine's clock, the window system's event loop): one typed suite.
// Include it and instantiate it for a loop type with
//   INSTANTIATE_TYPED_TEST_SUITE_P(Name, MessageLoopContract, LoopType);
// A loop type that needs more than default construction specialises
// LoopMaker. Nothing here depends on how long a wait takes, only on order and
// outcome, so the same cases hold on virtual and real time.
#pragma once

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/MessageLoop.h"
#include "platform/MessageQueue.h"
#include "platform/ScriptedMessageBoxes.h"

namespace overta::platform::test {

// Default construction is enough for most loops; a loop type that needs arguments specialises this
// template. The fixture calls Make once per test to get a fresh loop.
template <typename Loop>
struct LoopMaker {
    static std::unique_ptr<Loop> Make() { return std::make_unique<Loop>(); }
};

// Records every delivery by name, without times.
class ListWindow : public Window {
public:
    // The window keeps a reference to the caller's event list, so that list must outlive the
    // window. The fixture meets this because it declares the list before both windows.
    ListWindow(std::string name, std::vector<std::string>& events) : name_(std::move(name)), events_(events) {}
    void OnMessage(MessageId message, WParam wParam, LParam lParam) override {
        // Each delivery becomes one line, such as "a msg 3 5 -6" for message 3 to window a with
        // wParam 5 and lParam -6.
        events_.push_back(name_ + " msg " + std::to_string(message) + " " + std::to_string(wParam) + " " +
                          std::to_string(lParam));
        // The reaction runs after the delivery is recorded. Anything it records or posts therefore
        // lands behind this delivery's line.
        if (onMessage) onMessage(message);
    }
    void OnTimer(TimerId timer) override {
        events_.push_back(name_ + " tick " + std::to_string(timer));
        if (onTimer) onTimer(timer);
    }
    // Paints are recorded but have no reaction hook, so a test cannot act from inside a paint.
    void OnPaint() override { events_.push_back(name_ + " paint"); }

    std::function<void(MessageId)> onMessage;
    std::function<void(TimerId)> onTimer;

private:
    std::string name_;
    std::vector<std::string>& events_;
};

template <typename Loop>
class MessageLoopContract : public ::testing::Test {
protected:
    // Members are initialised in declaration order. The owning pointer is declared first, so the
    // reference below binds to a loop that already exists.
    std::unique_ptr<Loop> owned = LoopMaker<Loop>::Make();
    Loop& loop = *owned;
    std::vector<std::string> events;
    // Both windows push into the same events vector, which is declared above them, so one list
    // shows the order of deliveries across windows.
    ListWindow a{"a", events};
    ListWindow b{"b", events};
};

TYPED_TEST_SUITE_P(MessageLoopContract);

// Posts made inside a handler must not be delivered re-entrantly. "handler 1 done" comes before
// either new message, and the two new messages arrive in the order they were posted.
TYPED_TEST_P(MessageLoopContract, PostsFromAHandlerAreDeliveredAfterItReturnsInOrder) {
    auto& loop = this->loop;
    this->a.onMessage = [&](MessageId m) {
        if (m == 1) {
            loop.Post(this->b, 2);
            loop.Post(this->a, 3, 5, -6);
            this->events.push_back("handler 1 done");
        } else if (m == 3) {
            // Quitting from the last expected message makes Run return that code, here 4.
            loop.Quit(4);
        }
    };
    loop.Post(this->a, 1);
    EXPECT_EQ(loop.Run(), 4);
    EXPECT_THAT(this->events, ::testing::ElementsAre("a msg 1 0 0", "handler 1 done", "b msg 2 0 0", "a msg 3 5 -6"));
}

TYPED_TEST_P(MessageLoopContract, PostedMessagesComeBeforeTheQuitAndThePaintWaitsBehindIt) {
    auto& loop = this->loop;
    loop.SetTimer(this->a, 1, 10);
    this->a.onTimer = [&](TimerId) {
        loop.Invalidate(this->b);
        // A second Invalidate of the same window must not add a second paint.
        loop.Invalidate(this->b);  // one paint however often
        loop.Post(this->b, 1284);
        loop.Post(this->a, 1281, 5, -6);
        loop.KillTimer(this->a, 1);
    };
    // b's message quits, yet a's 1281 was queued before the quit and is still delivered before Run
    // returns. The paint ranks behind the quit, so Run ends without painting.
    this->b.onMessage = [&](MessageId) { loop.Quit(0); };
    EXPECT_EQ(loop.Run(), 0);
    EXPECT_THAT(this->events, ::testing::ElementsAre("a tick 1", "b msg 1284 0 0", "a msg 1281 5 -6"));
    // The paint left pending by Run is delivered here. The call below finds nothing left, so each
    // pending paint is taken only once.
    loop.ProcessPendingPaint();
    EXPECT_EQ(this->events.back(), "b paint");
    this->events.clear();
    loop.ProcessPendingPaint();  // taken once
    EXPECT_TRUE(this->events.empty());
}

TYPED_TEST_P(MessageLoopContract, QuitBeforeRunEndsTheNextRunAndIsConsumed) {
    auto& loop = this->loop;
    // A quit with no Run active is kept and ends the next Run at once. That Run consumes it, so
    // the following Run waits for a new quit.
    loop.Quit(-3);
    EXPECT_EQ(loop.Run(), -3);
    loop.Post(this->a, 1);
    this->a.onMessage = [&](MessageId) { loop.Quit(5); };
    EXPECT_EQ(loop.Run(), 5);
}

TYPED_TEST_P(MessageLoopContract, RunForReturnsWithNothingToDoAndLeavesAQuitPending) {
    auto& loop = this->loop;
    // RunFor returns when its time is up even with nothing to deliver. It does not take a pending
    // quit, so the quit is still there for Run.
    loop.RunFor(1);
    loop.Quit(6);
    loop.RunFor(60000);  // returns at once: the quit belongs to Run
    EXPECT_EQ(loop.Run(), 6);
}

TYPED_TEST_P(MessageLoopContract, PostsFromAnotherThreadWakeTheLoopAndAllArriveInTheirOrder) {
    auto& loop = this->loop;
    constexpr int kPosts = 500;
    std::vector<MessageId> order;
    this->a.onMessage = [&](MessageId m) {
        order.push_back(m);
        if (order.size() == static_cast<std::size_t>(kPosts)) loop.Quit(-2);
    };
    // Posts come from a second thread while Run waits, so the loop must wake on a post. The thread
    // starts before Run, and either may go first.
    std::thread reader([&] {
        for (int i = 0; i < kPosts; ++i) loop.Post(this->a, static_cast<MessageId>(i));
    });
    EXPECT_EQ(loop.Run(), -2);
    // The thread is joined after Run returns; it has finished posting by then because all kPosts
    // messages were delivered.
    reader.join();
    ASSERT_EQ(order.size(), static_cast<std::size_t>(kPosts));
    for (int i = 0; i < kPosts; ++i) EXPECT_EQ(order[static_cast<std::size_t>(i)], static_cast<MessageId>(i));
}

TYPED_TEST_P(MessageLoopContract, TimersTickUntilKilledAndKillTimerReportsWhetherTheTimerExisted) {
    auto& loop = this->loop;
    int ticks = 0;
    this->a.onTimer = [&](TimerId) {
        // The third tick kills its own timer. KillTimer returns true because timer 4 exists on a
        // at that point.
        if (++ticks == 3) {
            EXPECT_TRUE(loop.KillTimer(this->a, 4));
            loop.Quit(1);
        }
    };
    loop.SetTimer(this->a, 4, 5);
    // Timers are keyed by window and id together, so the same id on b, or another id on a, finds
    // nothing.
    EXPECT_FALSE(loop.KillTimer(this->b, 4));
    EXPECT_FALSE(loop.KillTimer(this->a, 2));
    EXPECT_EQ(loop.Run(), 1);
    EXPECT_EQ(ticks, 3);
    // Once killed, the timer is gone, and a second KillTimer reports false.
    EXPECT_FALSE(loop.KillTimer(this->a, 4));
}

TYPED_TEST_P(MessageLoopContract, ForgetDropsAWindowsMessagesPaintAndTimers) {
    auto& loop = this->loop;
    // a's 1 ms timer would tick first if it survived. Forget must drop it along with a's queued
    // message and pending paint.
    loop.SetTimer(this->a, 1, 1);
    loop.Post(this->a, 1);
    loop.Invalidate(this->a);
    loop.SetTimer(this->b, 2, 30);
    loop.Post(this->b, 5);
    loop.Forget(this->a);
    // Only b's events appear: its posted message first, then its 30 ms tick, which ends the Run.
    this->b.onTimer = [&](TimerId) { loop.Quit(0); };
    loop.Run();
    EXPECT_THAT(this->events, ::testing::ElementsAre("b msg 5 0 0", "b tick 2"));
}

TYPED_TEST_P(MessageLoopContract, AFullQueueRefusesPosts) {
    auto& loop = this->loop;
    // The queue accepts exactly kMaxPostedMessages posts, and the next one is refused. Forget
    // removes a's queued messages, and that frees room for a new post.
    for (std::size_t i = 0; i < MessageQueue::kMaxPostedMessages; ++i) ASSERT_TRUE(loop.Post(this->a, 1));
    EXPECT_FALSE(loop.Post(this->a, 2));
    loop.Forget(this->a);
    EXPECT_TRUE(loop.Post(this->a, 3));
}

TYPED_TEST_P(MessageLoopContract, TimersTickUnderAModalBoxAndTheHandlerResumesAfterIt) {
    auto& loop = this->loop;
    // The scripted box answers Yes after being held for 35 ms. Meanwhile b's 10 ms timer keeps
    // ticking through the loop.
    ScriptedMessageBoxes boxes(loop);
    boxes.Script(BoxAnswer::Yes, 35);
    loop.SetTimer(this->b, 4, 10);
    this->a.onMessage = [&](MessageId) {
        const BoxAnswer answer = boxes.Show(&this->a, "Do you want to ERASE Firmware !?", "Information!",
                                            BoxButtons::YesNo, BoxIcon::Warning);
        this->events.push_back(std::string("answer ") + (answer == BoxAnswer::Yes ? "yes" : "no"));
        // The timer is killed after the box closes, so no tick follows the answer line.
        loop.KillTimer(this->b, 4);
        loop.Quit(0);
    };
    loop.Post(this->a, 1);
    loop.Run();
    // On real time the tick count under the box varies. The test asserts only that there is at
    // least one tick and that every middle entry is a tick.
    ASSERT_GE(this->events.size(), 3u);
    EXPECT_EQ(this->events.front(), "a msg 1 0 0");
    EXPECT_EQ(this->events.back(), "answer yes");
    for (std::size_t i = 1; i + 1 < this->events.size(); ++i) EXPECT_EQ(this->events[i], "b tick 4");
}

TYPED_TEST_P(MessageLoopContract, SleepDeliversNothing) {
    auto& loop = this->loop;
    loop.SetTimer(this->a, 1, 1);
    loop.Post(this->b, 1);
    // Sleep must advance the clock by at least the requested time, but it delivers neither the due
    // timer nor the queued message.
    const auto before = loop.GetClock().TickCount();
    loop.Sleep(20);
    EXPECT_GE(loop.GetClock().TickCount() - before, 20u);
    EXPECT_TRUE(this->events.empty());
}

REGISTER_TYPED_TEST_SUITE_P(MessageLoopContract, PostsFromAHandlerAreDeliveredAfterItReturnsInOrder,
                            PostedMessagesComeBeforeTheQuitAndThePaintWaitsBehindIt,
                            QuitBeforeRunEndsTheNextRunAndIsConsumed,
                            RunForReturnsWithNothingToDoAndLeavesAQuitPending,
                            PostsFromAnotherThreadWakeTheLoopAndAllArriveInTheirOrder,
                            TimersTickUntilKilledAndKillTimerReportsWhetherTheTimerExisted,
                            ForgetDropsAWindowsMessagesPaintAndTimers, AFullQueueRefusesPosts,
                            TimersTickUnderAModalBoxAndTheHandlerResumesAfterIt, SleepDeliversNothing);

}  // namespace overta::platform::test
