// Record writes per second through the device library loaded at run time
// (LibraryBridge over libovsim_hidbridge.so) against the same writes through
// SimBridge directly, on one controller of one ovsim in this process. The
// loaded library adds two plain calls per operation to a socket round trip;
// target: at least 90 % of the direct rate.
//
// The library finds its ovsim once per process (OVSIM_SOCKET at its first
// call), so both benchmarks share one server and one controller; each opens
// its own handle, as two clients would.
#include <benchmark/benchmark.h>

#include <cstdlib>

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

void BM_RecordWriteThroughLoadedLibrary(benchmark::State& state) {
    auto& loader = Loader();
    if (loader.handle == nullptr) {
        state.SkipWithError(("no controller in loader mode: " + loader.error).c_str());
        return;
    }
    ::setenv(device::kOvsimSocketVariable, loader.Socket().c_str(), 1);
    std::string error;
    static std::unique_ptr<device::LibraryBridge> library = device::LibraryBridge::Load(OVSIM_HIDBRIDGE_PATH, &error);
    if (!library) {
        state.SkipWithError(error.c_str());
        return;
    }
    const device::HidHandle handle = bench::LoaderOnSocket::OpenWith(*library);
    if (handle == nullptr) {
        state.SkipWithError("the library opens no controller");
        return;
    }
    bench::WriteRecords(state, *library, handle);
    library->CloseHIDDevice(handle);
}
BENCHMARK(BM_RecordWriteThroughLoadedLibrary)->UseRealTime()->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
