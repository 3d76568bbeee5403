// The record-programming loop of a download (one 32-byte record write per
// flash row, row after row, as the update's download step runs it) on
// Windows, through two routes in one program:
//
//   dll         the tests' own HidBridge.dll resolved by ordinal (DllBridge,
//               as the tools load the maker's library), which sends each
//               record over TCP to a Linux ovsim and waits for its reply
//   in-process  the same controller model in this process (InProcessBridge)
//   client      the ovsim client itself (SimBridge) in this program, to the
//               same ovsim: what the library adds to the socket round trip
//
// Target: the dll route within 1.5x the in-process one per record. The
// in-process route costs no more than the model's own work, so the ratio is
// the price of the process boundary (Wine's sockets, the loopback, ovsim's
// loop); against a full-speed USB HID bus (about 1 ms a record) both are far
// below what a station sees.
//
// A plain program (Google Benchmark has no MinGW-w64 build here): short
// batches through the routes in turn, each timed on its own, so that all
// see the same load on a busy machine; the figures are medians. The dll and
// client routes hold two handles on one controller, as two programs would.
//
//   OVSIM_SOCKET=tcp:127.0.0.1:PORT dll_record_bench [BATCHES]
//
// with an ovsim serving a 6810 (tests/ovsim_device/ovsim-fixture.sh start
// starts one and writes its port); it runs from the folder of the tests'
// HidBridge.dll (scripts/wine-run.sh PREFIX .../dll_record_bench.exe).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "bench/support/LoaderCollection.h"
#include "device/DllBridge.h"
#include "device/InProcessBridge.h"
#include "device/OvsimSocket.h"
#include "device/SimBridge.h"
#include "sim/FirmwareConvention.h"
#include "sim/SimProfile.h"

namespace {

using namespace overta;
using Clock = std::chrono::steady_clock;

constexpr std::uint32_t kBatchRecords = 2000;
constexpr std::uint32_t kRowsInFlash = 7168;

std::uint64_t NowMs() {
    return static_cast<std::uint64_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now().time_since_epoch()).count());
}

// The controller in its loader with flash erased, ready for records, as the
// update leaves it before its download; nullptr when it never got there.
device::HidHandle ReadyForRecords(device::HidBridge& bridge) {
    device::HidHandle h = bench::OpenLoaderCollection(bridge);
    if (h == nullptr) return nullptr;
    bridge.DevIAPInvalidAppInfo(h);
    bridge.DevMCUReset(h);
    bridge.CloseHIDDevice(h);
    h = nullptr;
    for (int i = 0; i < 2000 && h == nullptr; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        h = bench::OpenLoaderCollection(bridge);
    }
    if (h == nullptr || bridge.DevIAPEraseFlash(h) == 0) return nullptr;
    return h;
}

struct Route {
    const char* name;
    device::HidBridge* bridge;
    device::HidHandle handle;
    std::uint32_t row = 0;
    std::vector<double> usPerRecord;

    // One batch of record writes; false when the controller refused one.
    bool Batch(const sim::FlashRow& data, std::uint8_t checksum) {
        const auto start = Clock::now();
        for (std::uint32_t i = 0; i < kBatchRecords; ++i) {
            if (bridge->DevIAPWriteBlock(handle, static_cast<std::uint8_t>((row >> 8) & 0xFF),
                                         static_cast<std::uint8_t>(row & 0xFF), 32, checksum, data.data()) == 0)
                return false;
            row = (row + 1) % kRowsInFlash;
        }
        const std::chrono::duration<double, std::micro> spent = Clock::now() - start;
        usPerRecord.push_back(spent.count() / kBatchRecords);
        return true;
    }
    double Median() {
        std::sort(usPerRecord.begin(), usPerRecord.end());
        return usPerRecord[usPerRecord.size() / 2];
    }
};

}  // namespace

int main(int argc, char** argv) {
    const int batches = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10;

    std::string error;
    auto dll = device::DllBridge::LoadBesideProgram(&error);
    if (!dll) {
        std::fprintf(stderr, "dll_record_bench: %s\n", error.c_str());
        return 1;
    }
    sim::SimProfile profile = sim::ProfileByName("6810");
    profile.absentMs = 50;
    device::InProcessBridge inProcess(NowMs);
    inProcess.AddController(profile, "bench");

    device::SimBridge client(device::OvsimSocketPath());
    device::HidHandle dllHandle = ReadyForRecords(*dll);
    Route routes[] = {{"dll", dll.get(), dllHandle, 0, {}},
                      {"in-process", &inProcess, ReadyForRecords(inProcess), 0, {}},
                      // The controller is in its loader already: opened as it is.
                      {"client", &client, dllHandle != nullptr ? bench::OpenLoaderCollection(client) : nullptr, 0, {}}};
    for (const auto& r : routes) {
        if (r.handle == nullptr) {
            std::fprintf(stderr, "dll_record_bench: no 6810 in its loader through the %s route%s\n", r.name,
                         r.bridge != &inProcess ? " (is OVSIM_SOCKET=tcp:127.0.0.1:PORT of a running ovsim set?)" : "");
            return 1;
        }
    }

    sim::FlashRow data;
    for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<std::uint8_t>(i * 5);
    unsigned sum = 0x55;
    for (auto b : data) sum += b;
    const auto checksum = static_cast<std::uint8_t>(sum);

    for (int b = 0; b < batches; ++b) {
        // Each route goes first in turn.
        for (int k = 0; k < 3; ++k) {
            Route& r = routes[(b + k) % 3];
            if (!r.Batch(data, checksum)) {
                std::fprintf(stderr, "dll_record_bench: a record write was refused through the %s route\n", r.name);
                return 1;
            }
        }
    }
    const double viaDll = routes[0].Median();
    const double viaModel = routes[1].Median();
    const double viaClient = routes[2].Median();
    std::printf("record writes, median of %d batches of %u:\n", batches, kBatchRecords);
    std::printf("  dll (HidBridge.dll by ordinal, TCP to ovsim)  %9.2f us/record  %9.0f records/s\n", viaDll,
                1e6 / viaDll);
    std::printf("  in-process model                               %9.2f us/record  %9.0f records/s\n", viaModel,
                1e6 / viaModel);
    std::printf("  client (SimBridge over TCP, no library)        %9.2f us/record  %9.0f records/s\n", viaClient,
                1e6 / viaClient);
    std::printf("  dll / in-process                               %9.2fx (target 1.5x)\n", viaDll / viaModel);
    std::printf("  dll / client                                   %9.2fx\n", viaDll / viaClient);
    return 0;
}
