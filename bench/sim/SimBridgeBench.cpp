// Record writes per second through SimBridge against an ovsim server started
// in this process on a temporary socket. Target: at least 20,000 per second
// (twenty times what a full-speed USB HID bus carries), so the simulated bus
// is never what limits an update. The server saves with its normal
// write-behind policy, so the state folder's cost is part of the figure.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <thread>
#include <unistd.h>

#include "device/SimBridge.h"
#include "sim/FirmwareConvention.h"
#include "sim/SimProfile.h"
#include "sim/service/SimServer.h"

namespace {

using namespace overta;

struct LoaderOnSocket {
    std::filesystem::path folder;
    std::unique_ptr<service::SimServer> server;
    std::thread thread;
    std::unique_ptr<device::SimBridge> bridge;
    device::HidHandle handle = nullptr;
    std::string error;

    LoaderOnSocket() {
        char tmpl[] = "/tmp/ovsim-bench-XXXXXX";
        folder = ::mkdtemp(tmpl);
        sim::SimProfile profile = sim::ProfileByName("6810");
        profile.absentMs = 50;
        service::ServerOptions options;
        options.socketPath = (folder / "ovsim.sock").string();
        options.stateFolder = folder / "state";
        options.controllers = {{"bench", profile}};
        server = service::SimServer::Create(std::move(options), &error);
        if (!server) return;
        thread = std::thread([this] { server->Run(); });
        bridge = std::make_unique<device::SimBridge>((folder / "ovsim.sock").string());
        Open();
        if (handle == nullptr) return;
        bridge->DevIAPInvalidAppInfo(handle);
        bridge->DevMCUReset(handle);
        bridge->CloseHIDDevice(handle);
        handle = nullptr;
        for (int i = 0; i < 2000 && handle == nullptr; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            Open();
        }
        if (handle != nullptr) bridge->DevIAPEraseFlash(handle);
    }
    ~LoaderOnSocket() {
        bridge.reset();
        if (thread.joinable()) {
            server->Stop();
            thread.join();
        }
        server.reset();
        std::filesystem::remove_all(folder);
    }
    void Open() {
        struct Pick {
            static int Take(void* c, const char* path, const char*, std::uint32_t, std::uint32_t, std::uint16_t,
                            std::uint16_t) {
                if (std::string(path).find("&col03") == std::string::npos) return 0;
                static_cast<std::string*>(c)->assign(path);
                return 1;
            }
        };
        std::string path;
        bridge->EnumerateKnownHidDevicesEx(&path, &Pick::Take);
        if (path.empty()) return;
        device::HidDeviceRecord record;
        record.SetPath(path);
        handle = bridge->OpenHIDDevice(record);
    }
};

void BM_RecordWriteThroughSimBridge(benchmark::State& state) {
    LoaderOnSocket loader;
    if (loader.handle == nullptr) {
        state.SkipWithError(("no controller in loader mode: " + loader.error).c_str());
        return;
    }
    sim::FlashRow data;
    for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<std::uint8_t>(i * 5);
    unsigned sum = 0x55;
    for (auto b : data) sum += b;
    const auto checksum = static_cast<std::uint8_t>(sum);
    std::uint32_t row = 0;
    for (auto _ : state) {
        const int ok = loader.bridge->DevIAPWriteBlock(loader.handle, static_cast<std::uint8_t>((row >> 8) & 0xFF),
                                                       static_cast<std::uint8_t>(row & 0xFF), 32, checksum,
                                                       data.data());
        if (ok == 0) {
            state.SkipWithError("record write refused");
            break;
        }
        row = (row + 1) % 7168;
    }
    state.counters["writes_per_second"] = benchmark::Counter(static_cast<double>(state.iterations()),
                                                            benchmark::Counter::kIsRate);
}
BENCHMARK(BM_RecordWriteThroughSimBridge)->UseRealTime()->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
