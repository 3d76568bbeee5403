// Shared helpers of the service tests: a temporary folder, an in-process
// ovsim server on a socket inside it, a firmware image in the controller's
// convention, and a wait for a condition that real time makes true (the
// controller's absence after a reset). The wait only bounds how long a broken
// build takes to fail; nothing asserts on durations.
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "device/HidBridge.h"
#include "sim/FirmwareConvention.h"
#include "sim/SimProfile.h"
#include "sim/service/SimServer.h"
#include "tests/support/TestFolder.h"

namespace overta::service::testing {

inline std::filesystem::path MakeTempFolder() { return overta::testing::MakeTestFolder("ovsim-test"); }

inline bool WaitUntil(const std::function<bool()>& condition, std::chrono::milliseconds limit = std::chrono::seconds(10)) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
        if (condition()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return condition();
}

// A profile that comes back quickly after a reset.
inline sim::SimProfile QuickProfile(const std::string& name, std::uint64_t absentMs = 300) {
    sim::SimProfile p = sim::ProfileByName(name);
    p.absentMs = absentMs;
    return p;
}

// Serves on a Unix socket in the folder and on a TCP port of the kernel's
// choice on the loopback.
class InProcessServer {
public:
    InProcessServer(std::filesystem::path folder, std::vector<ServedController> controllers,
                    std::chrono::milliseconds saveDelay = std::chrono::milliseconds(100))
        : socket_((folder / "ovsim.sock").string()) {
        ServerOptions options;
        options.socketPath = socket_;
        options.tcp = TcpEndpoint{"127.0.0.1", 0};
        options.stateFolder = folder / "state";
        options.controllers = std::move(controllers);
        options.saveDelay = saveDelay;
        server_ = SimServer::Create(std::move(options), &error_);
        if (server_) tcpAddress_ = service::TcpAddress(*server_->TcpListening());
        if (server_) thread_ = std::thread([this] { server_->Run(); });
    }
    ~InProcessServer() { Stop(); }
    void Stop() {
        if (thread_.joinable()) {
            server_->Stop();
            thread_.join();
        }
        server_.reset();
    }
    bool Ok() const { return server_ != nullptr; }
    const std::string& Error() const { return error_; }
    const std::string& Socket() const { return socket_; }
    // "tcp:127.0.0.1:PORT"
    const std::string& TcpAddress() const { return tcpAddress_; }

private:
    std::string socket_;
    std::string tcpAddress_;
    std::string error_;
    std::unique_ptr<SimServer> server_;
    std::thread thread_;
};

// A firmware image as flash rows: `codeRows` rows of code followed by the
// two identity rows, each with its record checksum.
struct ImageRow {
    std::uint8_t page;
    std::uint8_t block;
    sim::FlashRow data;
    std::uint8_t checksum;
};

inline std::uint8_t RecordChecksum(const sim::FlashRow& row) {
    unsigned sum = 0x55;
    for (auto b : row) sum += b;
    return static_cast<std::uint8_t>(sum & 0xFF);
}

inline std::vector<ImageRow> BuildImage(const sim::FirmwareIdentity& identity, int codeRows) {
    std::vector<ImageRow> rows;
    auto add = [&](const sim::FlashRow& data) {
        const auto index = static_cast<std::uint32_t>(rows.size());
        rows.push_back({static_cast<std::uint8_t>(index >> 8), static_cast<std::uint8_t>(index & 0xFF), data,
                        RecordChecksum(data)});
    };
    for (int r = 0; r < codeRows; ++r) {
        sim::FlashRow data;
        for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<std::uint8_t>(r * 7 + i * 13 + 1);
        add(data);
    }
    for (const auto& row : sim::EncodeIdentity(identity)) add(row);
    return rows;
}

// The binary CRC of an image written from row 0 on: identity rows skipped.
inline std::uint16_t ImageCrc(const std::vector<ImageRow>& rows) {
    std::uint16_t crc = 0xFFFF;
    for (const auto& r : rows)
        if (sim::IdentityPartOf(r.data) == 0) crc = sim::Crc16Ccitt(r.data, crc);
    return crc;
}

// Takes the first collection 3 it is offered, as the update tool does.
struct PathPick {
    std::string path;
    int offered = 0;
    static int Known(void* context, const char* path, const char*, std::uint32_t, std::uint32_t, std::uint16_t,
                     std::uint16_t) {
        return Take(context, path);
    }
    static int Listed(void* context, const char* path, const char*, std::uint32_t, std::uint32_t) {
        return Take(context, path);
    }
    static int Take(void* context, const char* path) {
        auto* self = static_cast<PathPick*>(context);
        ++self->offered;
        std::string upper(path);
        for (auto& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
        if (upper.find("&COL03") == std::string::npos) return 0;
        self->path = path;
        return 1;
    }
};

inline std::string FindKnownCollection3(device::HidBridge& bridge) {
    PathPick pick;
    bridge.EnumerateKnownHidDevicesEx(&pick, &PathPick::Known);
    return pick.path;
}

inline device::HidHandle OpenPath(device::HidBridge& bridge, const std::string& path) {
    device::HidDeviceRecord record;
    record.SetPath(path);
    return bridge.OpenHIDDevice(record);
}

}  // namespace overta::service::testing
