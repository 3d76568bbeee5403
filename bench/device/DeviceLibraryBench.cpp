// Record writes per second through the device library loaded at run time
// (LibraryBridge over libovsim_hidbridge.so) against the same writes through
// SimBridge directly, on one controller of one ovsim in this process. The
// loaded library adds two plain calls per operation to a socket round trip;
// target: at least 90 % of the direct rate.
//
// The library finds its ovsim once per process (OVSIM_SOCKET at its first
// call), so all benchmarks share one server and one controller; each route
// has its own handle, as two clients would.
//
// On a busy machine the rate of either route swings by tens of per cent from
// one second to the next, far more than the difference being measured, so
// the figure that decides is BM_LoadedLibraryShare: short batches through
// both routes, alternating (and alternating which goes first), each timed on
// its own, so that both see the same load. Its library_share counter is the
// median over all samples (two rounds, each route first once) of the
// library's rate as a share of the direct rate: a stall of the machine in one
// batch moves one sample, not the figure. The two rates beside it are medians
// over the same samples.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdlib>
#include <vector>

#include "bench/sim/LoaderOnSocket.h"
#include "device/DeviceFactory.h"
#include "device/LibraryBridge.h"

namespace {

using namespace overta;

bench::LoaderOnSocket& Loader() {
    static bench::LoaderOnSocket loader;
    return loader;
}

void BM_RecordWriteThroughSimBridge(benchmark::State& state) {
    auto& loader = Loader();
    if (loader.handle == nullptr) {
        state.SkipWithError(("no controller in loader mode: " + loader.error).c_str());
        return;
    }
    bench::WriteRecords(state, *loader.bridge, loader.handle);
}
BENCHMARK(BM_RecordWriteThroughSimBridge)->UseRealTime()->MinTime(2.0);

// The library, loaded once and pointed at the shared ovsim; nullptr with
// `error` set when it cannot be loaded.
device::LibraryBridge* Library(std::string& error) {
    static std::string loadError;
    static std::unique_ptr<device::LibraryBridge> library = [] {
        ::setenv(device::kOvsimSocketVariable, Loader().Socket().c_str(), 1);
        return device::LibraryBridge::Load(OVSIM_HIDBRIDGE_PATH, &loadError);
    }();
    error = loadError;
    return library.get();
}

void BM_RecordWriteThroughLoadedLibrary(benchmark::State& state) {
    auto& loader = Loader();
    if (loader.handle == nullptr) {
        state.SkipWithError(("no controller in loader mode: " + loader.error).c_str());
        return;
    }
    std::string error;
    device::LibraryBridge* library = Library(error);
    if (library == nullptr) {
        state.SkipWithError(error.c_str());
        return;
    }
    const device::HidHandle handle = bench::OpenLoaderCollection(*library);
    if (handle == nullptr) {
        state.SkipWithError("the library opens no controller");
        return;
    }
    bench::WriteRecords(state, *library, handle);
    library->CloseHIDDevice(handle);
}
BENCHMARK(BM_RecordWriteThroughLoadedLibrary)->UseRealTime()->MinTime(2.0);

void BM_LoadedLibraryShare(benchmark::State& state) {
    auto& loader = Loader();
    std::string error;
    device::LibraryBridge* library = Library(error);
    if (loader.handle == nullptr || library == nullptr) {
        state.SkipWithError(("no controller in loader mode or no library: " + loader.error + error).c_str());
        return;
    }
    const device::HidHandle handle = bench::OpenLoaderCollection(*library);
    if (handle == nullptr) {
        state.SkipWithError("the library opens no controller");
        return;
    }
    constexpr int kBatch = 50;
    std::array<std::uint8_t, 32> data{};
    using Clock = std::chrono::steady_clock;
    std::vector<double> directSeconds, loadedSeconds;
    std::uint32_t row = 0;
    bool libraryFirst = false;
    // Seconds for one batch through `bridge`; negative when a write is refused.
    const auto batch = [&](device::HidBridge& bridge, device::HidHandle h) {
        const auto start = Clock::now();
        for (int i = 0; i < kBatch; ++i) {
            if (bridge.DevIAPWriteBlock(h, static_cast<std::uint8_t>((row >> 8) & 0xFF),
                                        static_cast<std::uint8_t>(row & 0xFF), 32, 0x55, data.data()) == 0)
                return -1.0;
            row = (row + 1) % 7168;
        }
        return std::chrono::duration<double>(Clock::now() - start).count();
    };
    for (auto _ : state) {
        double d, l;
        if (libraryFirst) {
            l = batch(*library, handle);
            d = batch(*loader.bridge, loader.handle);
        } else {
            d = batch(*loader.bridge, loader.handle);
            l = batch(*library, handle);
        }
        if (d < 0 || l < 0) {
            state.SkipWithError("record write refused");
            break;
        }
        directSeconds.push_back(d);
        loadedSeconds.push_back(l);
        libraryFirst = !libraryFirst;
    }
    library->CloseHIDDevice(handle);
    // Two consecutive rounds make one sample: each route went first once and
    // second once, so the cost of whichever runs first after a switch falls on
    // both alike.
    std::vector<double> direct, loaded, shares;
    for (std::size_t i = 0; i + 1 < directSeconds.size(); i += 2) {
        direct.push_back(directSeconds[i] + directSeconds[i + 1]);
        loaded.push_back(loadedSeconds[i] + loadedSeconds[i + 1]);
        shares.push_back(direct.back() / loaded.back());
    }
    if (shares.empty()) return;
    const auto median = [](std::vector<double> values) {
        std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
        return values[values.size() / 2];
    };
    state.counters["direct_writes_per_second"] = 2 * kBatch / median(direct);
    state.counters["library_writes_per_second"] = 2 * kBatch / median(loaded);
    state.counters["library_share"] = median(shares);
}
BENCHMARK(BM_LoadedLibraryShare)->UseRealTime()->MinTime(4.0);

}  // namespace

BENCHMARK_MAIN();
