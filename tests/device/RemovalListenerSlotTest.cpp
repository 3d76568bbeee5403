// The removal listener slot both threaded bridges keep: only the current
// listener is called; replacing or clearing waits for a call in progress on
// another thread; and a listener that replaces itself neither deadlocks nor
// loses the captures it is still running on.
#include "device/RemovalListenerSlot.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

namespace overta::device {
namespace {

HidHandle Handle(std::uintptr_t n) { return reinterpret_cast<HidHandle>(n); }

TEST(RemovalListenerSlot, OnlyTheCurrentListenerIsCalled) {
    std::vector<std::string> heard;
    const auto listener = [&](const char* name) {
        return [&heard, name](HidHandle h) {
            heard.push_back(name + std::to_string(reinterpret_cast<std::uintptr_t>(h)));
        };
    };
    RemovalListenerSlot slot;
    EXPECT_FALSE(slot.Call(Handle(1))) << "nobody listens yet";
    slot.Replace(listener("a"));
    EXPECT_TRUE(slot.Call(Handle(2)));
    slot.Replace(listener("b"));
    EXPECT_TRUE(slot.Call(Handle(3)));
    slot.Replace({});
    EXPECT_FALSE(slot.Call(Handle(4))) << "an empty listener removes the old one";
    slot.Replace(listener("c"));
    EXPECT_TRUE(slot.Call(Handle(5)));
    slot.Clear();
    EXPECT_FALSE(slot.Call(Handle(6)));
    EXPECT_EQ(heard, (std::vector<std::string>{"a2", "b3", "c5"}));
}

// A call runs on another thread and dawdles inside the listener; each way of
// taking the listener away returns only after that call has ended, and the
// call that starts after it finds the new listener or none.
TEST(RemovalListenerSlot, TakingTheListenerAwayWaitsForACallOnAnotherThread) {
    struct Case {
        const char* what;
        void (*takeAway)(RemovalListenerSlot&);
        int newListenerCalls;
    };
    static std::atomic<int> replacementCalls{0};
    const Case cases[] = {
        {"Clear", [](RemovalListenerSlot& s) { s.Clear(); }, 0},
        {"Replace with nothing", [](RemovalListenerSlot& s) { s.Replace({}); }, 0},
        {"Replace with another", [](RemovalListenerSlot& s) { s.Replace([](HidHandle) { ++replacementCalls; }); }, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        replacementCalls = 0;
        RemovalListenerSlot slot;
        std::atomic<int> begun{0}, ended{0};
        slot.Replace([&](HidHandle) {
            ++begun;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            ++ended;
        });
        std::thread backend([&] { slot.Call(Handle(1)); });
        while (begun.load() == 0) std::this_thread::yield();
        c.takeAway(slot);
        EXPECT_EQ(ended.load(), 1) << "returned while the old listener was running";
        slot.Call(Handle(2));
        EXPECT_EQ(begun.load(), 1) << "the old listener was called again";
        EXPECT_EQ(replacementCalls.load(), c.newListenerCalls);
        backend.join();
    }
}

// The listener replaces (or clears) the slot from inside its own call. That
// must return at once rather than wait for the call it is made from, and the
// running listener keeps its captures to the end of its call (the string is
// on the heap: under the address sanitizer a freed capture is reported).
TEST(RemovalListenerSlot, AListenerMayReplaceItselfWithoutWaitingForItself) {
    struct Case {
        const char* what;
        bool clear;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"replaced", false, {"first listener, long enough to live on the heap", "second"}},
        {"cleared", true, {"first listener, long enough to live on the heap"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        RemovalListenerSlot slot;
        std::vector<std::string> heard;
        const std::string name = "first listener, long enough to live on the heap";
        const bool clear = c.clear;
        slot.Replace([&slot, &heard, name, clear](HidHandle) {
            if (clear) {
                slot.Clear();
            } else {
                slot.Replace([&heard](HidHandle) { heard.push_back("second"); });
            }
            heard.push_back(name);  // this listener's own capture, after it was replaced
        });
        // On a thread of its own, as a backend calls, so that a deadlock shows
        // as a missed deadline instead of a hung test binary.
        std::atomic<bool> returned{false};
        std::thread backend([&] {
            slot.Call(Handle(1));
            returned = true;
        });
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!returned.load() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        if (!returned.load()) {
            backend.detach();  // blocked for good; the failing process ends soon
            FAIL() << "the listener deadlocked replacing itself";
        }
        backend.join();
        slot.Call(Handle(2));
        EXPECT_EQ(heard, c.expected);
    }
}

}  // namespace
}  // namespace overta::device
