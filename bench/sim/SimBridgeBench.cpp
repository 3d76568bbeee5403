// Record writes per second through SimBridge against an ovsim server started
// in this process on a temporary socket. Target: at least 20,000 per second
// (twenty times what a full-speed USB HID bus carries), so the simulated bus
// is never what limits an update.
#include <benchmark/benchmark.h>

#include "bench/sim/LoaderOnSocket.h"

namespace {

using namespace overta;

void BM_RecordWriteThroughSimBridge(benchmark::State& state) {
    bench::LoaderOnSocket loader;
    if (loader.handle == nullptr) {
        state.SkipWithError(("no controller in loader mode: " + loader.error).c_str());
        return;
    }
    bench::WriteRecords(state, *loader.bridge, loader.handle);
}
BENCHMARK(BM_RecordWriteThroughSimBridge)->UseRealTime()->MinTime(2.0);

// The same over the server's TCP listener: what the framing and the
// loopback cost against the packet socket.
void BM_RecordWriteThroughSimBridgeOverTcp(benchmark::State& state) {
    bench::LoaderOnSocket loader(true);
    if (loader.handle == nullptr) {
        state.SkipWithError(("no controller in loader mode: " + loader.error).c_str());
        return;
    }
    bench::WriteRecords(state, *loader.bridge, loader.handle);
}
BENCHMARK(BM_RecordWriteThroughSimBridgeOverTcp)->UseRealTime()->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
