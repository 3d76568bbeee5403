// A 6810 in loader mode, served by an ovsim in this process on a temporary
// socket (or on its TCP listener on the loopback) and opened through
// SimBridge, ready for record writes; and the
// record-write loop the benchmarks time through whichever bridge they test.
// The server saves with its normal write-behind policy, so the state
// folder's cost is part of every figure.
#pragma once

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "bench/support/LoaderCollection.h"
#include "device/SimBridge.h"
#include "sim/FirmwareConvention.h"
#include "sim/SimProfile.h"
#include "sim/service/SimServer.h"

namespace overta::bench {

struct LoaderOnSocket {
    std::filesystem::path folder;
    std::unique_ptr<service::SimServer> server;
    std::thread thread;
    std::unique_ptr<device::SimBridge> bridge;
    device::HidHandle handle = nullptr;
    std::string error;

    // With `overTcp` the bridge reaches the server over the loopback, as a
    // Windows program does.
    explicit LoaderOnSocket(bool overTcp = false) {
        char tmpl[] = "/tmp/ovsim-bench-XXXXXX";
        folder = ::mkdtemp(tmpl);
        sim::SimProfile profile = sim::ProfileByName("6810");
        profile.absentMs = 50;
        service::ServerOptions options;
        options.socketPath = Socket();
        if (overTcp) options.tcp = service::TcpEndpoint{"127.0.0.1", 0};
        options.stateFolder = folder / "state";
        options.controllers = {{"bench", profile}};
        server = service::SimServer::Create(std::move(options), &error);
        if (!server) return;
        thread = std::thread([this] { server->Run(); });
        bridge = std::make_unique<device::SimBridge>(overTcp ? service::TcpAddress(*server->TcpListening()) : Socket());
        handle = OpenLoaderCollection(*bridge);
        if (handle == nullptr) return;
        bridge->DevIAPInvalidAppInfo(handle);
        bridge->DevMCUReset(handle);
        bridge->CloseHIDDevice(handle);
        handle = nullptr;
        for (int i = 0; i < 2000 && handle == nullptr; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            handle = OpenLoaderCollection(*bridge);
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

    std::string Socket() const { return (folder / "ovsim.sock").string(); }
};

// Writes one 32-byte record per iteration through `bridge`, row after row,
// and reports the rate as writes_per_second.
inline void WriteRecords(benchmark::State& state, device::HidBridge& bridge, device::HidHandle handle) {
    sim::FlashRow data;
    for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<std::uint8_t>(i * 5);
    unsigned sum = 0x55;
    for (auto b : data) sum += b;
    const auto checksum = static_cast<std::uint8_t>(sum);
    std::uint32_t row = 0;
    for (auto _ : state) {
        const int ok = bridge.DevIAPWriteBlock(handle, static_cast<std::uint8_t>((row >> 8) & 0xFF),
                                               static_cast<std::uint8_t>(row & 0xFF), 32, checksum, data.data());
        if (ok == 0) {
            state.SkipWithError("record write refused");
            break;
        }
        row = (row + 1) % 7168;
    }
    state.counters["writes_per_second"] = benchmark::Counter(static_cast<double>(state.iterations()),
                                                            benchmark::Counter::kIsRate);
}

}  // namespace overta::bench
