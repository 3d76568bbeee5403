// The virtual-time loop must make waits free: a 60 s device wait with 1 s
// wait timers, a 3 s watch and a 200 ms banner repaint (what a whole update
// test goes through, several times) should cost microseconds, not seconds.
#include <benchmark/benchmark.h>

#include "platform/VirtualTimeMessageLoop.h"

namespace {

using namespace overta::platform;

class WaitingPage : public Window {
public:
    explicit WaitingPage(MessageLoop& loop) : loop_(loop) {}

    void OnMessage(MessageId, WParam, LParam) override {}
    void OnTimer(TimerId timer) override {
        if (timer == 1 && ++waitSeconds_ == 61) {
            loop_.Quit(0);
        }
    }

private:
    MessageLoop& loop_;
    int waitSeconds_ = 0;
};

void SixtySecondWait(benchmark::State& state) {
    for (auto _ : state) {
        VirtualTimeMessageLoop loop;
        WaitingPage page(loop);
        loop.SetTimer(page, 1, 1000);
        loop.SetTimer(page, 3, 3000);
        loop.SetTimer(page, 4, 200);
        benchmark::DoNotOptimize(loop.Run());
    }
}
BENCHMARK(SixtySecondWait)->Unit(benchmark::kMicrosecond);

void PostAndDeliver(benchmark::State& state) {
    for (auto _ : state) {
        // A fresh loop each round: the test loop keeps every post attempt.
        VirtualTimeMessageLoop loop;
        WaitingPage page(loop);
        for (int i = 0; i < 1000; ++i) {
            loop.Post(page, 1284);
        }
        loop.Quit(0);
        benchmark::DoNotOptimize(loop.Run());
    }
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(PostAndDeliver);

}  // namespace

BENCHMARK_MAIN();
