// The tests' own HidBridge.dll, loaded by ordinal through DllBridge as the
// tools load the maker's, against a Linux ovsim reached over TCP (CTest's
// fixture "ovsim_tcp" serves one 6810 named "main"): what the controller
// answers (as the ovsim client itself answers), what is written stays
// written, a report reaches a handler in the library's calling convention,
// an unplugged controller's handle fails from then on, an injected fault
// reaches the caller, the tests' devcon beside the library removes and
// brings back the controller, and a program that ends with a handle open
// ends.
//
// The DLL finds ovsim at OVSIM_SOCKET once per process; the program sets it
// from the fixture's port file before the first call. The controller is
// shared by every case: each starts it plugged, present and without faults.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "device/DllBridge.h"
#include "device/OvsimSocket.h"
#include "device/SimBridge.h"
#include "platform/ProcessEnvironment.h"
#include "platform/ProcessRunner.h"
#include "platform/ProgramFolder.h"
#include "platform/WholeFile.h"
#include "sim/service/ControlClient.h"

#ifndef OVSIM_PORT_FILE
#error "OVSIM_PORT_FILE must name the fixture's port file"
#endif

namespace overta::device {
namespace {

using service::Op;
using service::Status;

constexpr int kType6810App = 10;

// Bounds how long a broken build takes to fail; nothing asserts on time.
bool WaitUntil(const std::function<bool()>& condition) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < end) {
        if (condition()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return condition();
}

std::string OvsimAddress() {
    std::string port = platform::ReadWholeFile(OVSIM_PORT_FILE);
    while (!port.empty() && (port.back() == '\n' || port.back() == '\r')) port.pop_back();
    return port.empty() ? std::string() : "tcp:127.0.0.1:" + port;
}

struct PathPick {
    std::string path;
    int offered = 0;
    static int Take(void* context, const char* path, const char*, std::uint32_t, std::uint32_t, std::uint16_t,
                    std::uint16_t) {
        auto* self = static_cast<PathPick*>(context);
        ++self->offered;
        if (std::string(path).find("&col03") == std::string::npos) return 0;
        self->path = path;
        return 1;
    }
};

class OvsimDll : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        address_ = new std::string(OvsimAddress());
        if (address_->empty()) return;
        platform::SetEnvironmentValue(kOvsimSocketVariable, *address_);
        std::string error;
        bridge_ = DllBridge::LoadBesideProgram(&error).release();
        loadError_ = new std::string(error);
    }

    void SetUp() override {
        ASSERT_FALSE(address_->empty()) << "no port in " << OVSIM_PORT_FILE << " (is the ovsim_tcp fixture running?)";
        ASSERT_NE(bridge_, nullptr) << *loadError_;
        ASSERT_EQ(Control(Op::ControlPlug).reply.status, Status::Ok);
        ASSERT_EQ(Control(Op::ControlFault, service::FaultArgs({service::FaultKindCode::ClearAll})).reply.status,
                  Status::Ok);
        handle_ = OpenWhenThere();
        ASSERT_NE(handle_, nullptr) << "awaited the controller on the bus";
    }
    void TearDown() override {
        if (handle_ != nullptr) bridge_->CloseHIDDevice(handle_);
    }

    static service::ControlResult Control(Op op, std::vector<std::int32_t> args = {}) {
        return service::SendControl(*address_, op, std::move(args), "main");
    }
    static std::string FindCollection3() {
        PathPick pick;
        bridge_->EnumerateKnownHidDevicesEx(&pick, &PathPick::Take);
        return pick.path;
    }
    static HidHandle Open(const std::string& path) {
        HidDeviceRecord record;
        record.SetPath(path);
        return bridge_->OpenHIDDevice(record);
    }
    static HidHandle OpenWhenThere() {
        HidHandle h = nullptr;
        WaitUntil([&] {
            const std::string path = FindCollection3();
            return !path.empty() && (h = Open(path)) != nullptr;
        });
        return h;
    }

    static inline std::string* address_ = nullptr;
    static inline std::string* loadError_ = nullptr;
    static inline DllBridge* bridge_ = nullptr;  // loaded once, never unloaded (as the tools do)
    HidHandle handle_ = nullptr;
};

TEST_F(OvsimDll, EnumeratesOpensAndIdentifiesTheController) {
    PathPick pick;
    EXPECT_EQ(bridge_->EnumerateKnownHidDevicesEx(&pick, &PathPick::Take), 3);  // col01, col02 passed, col03 taken
    EXPECT_NE(pick.path.find("ovsim/main/"), std::string::npos) << pick.path;

    HidDeviceRecord record;
    record.SetPath(pick.path);
    EXPECT_EQ(bridge_->GetDevType(handle_, record), kType6810App);
    char model[kDevTextBufferSize] = {};
    char version[kDevTextBufferSize] = {};
    ASSERT_NE(bridge_->GetDevModelName(handle_, model), 0);
    ASSERT_NE(bridge_->GetDevVersionName(handle_, version), 0);
    // What ovsim itself says about the controller.
    std::string error;
    auto shown = service::FetchShowText(*address_, "main", &error);
    ASSERT_TRUE(shown.has_value()) << error;
    EXPECT_NE(shown->find("model \"" + std::string(model) + "\", version \"" + version + "\""), std::string::npos)
        << model << " " << version << " is not what ovsim shows:\n" << *shown;

    // Every answer is the one the ovsim client gives in this program.
    SimBridge direct(*address_);
    HidHandle h = direct.OpenHIDDevice(record);
    ASSERT_NE(h, nullptr);
    auto texts = [&](HidBridge& bridge, HidHandle handle) {
        std::vector<std::string> all;
        for (int (HidBridge::*query)(HidHandle, char*) :
             {&HidBridge::GetDevModelName, &HidBridge::GetDevTypeName, &HidBridge::GetDevVersionName}) {
            char text[kDevTextBufferSize] = {};
            all.push_back(std::to_string((bridge.*query)(handle, text)) + " " + text);
        }
        char text[kDevTextBufferSize] = {};
        all.push_back(std::to_string(bridge.GetDevModelNameEx(handle, text, 1)) + " " + text);
        std::uint8_t info[kInterfaceInfoBytes] = {};
        all.push_back(std::to_string(bridge.GetDevInterfaceInfo(handle, info)) + " " +
                      std::string(reinterpret_cast<const char*>(info), sizeof info));
        std::uint8_t b[7] = {};
        all.push_back(std::to_string(bridge.GetDevFirmwareInfo(handle, &b[0], &b[1], &b[2], &b[3], &b[4], &b[5], &b[6])) +
                      " " + std::string(reinterpret_cast<const char*>(b), sizeof b));
        std::uint8_t major = 0, minor = 0;
        all.push_back(std::to_string(bridge.DevIAPQueryVersion(handle, &major, &minor)) + " " +
                      std::to_string(major) + "." + std::to_string(minor));
        return all;
    };
    EXPECT_EQ(texts(*bridge_, handle_), texts(direct, h));
    direct.CloseHIDDevice(h);
}

TEST_F(OvsimDll, WhatIsWrittenReadsBackThroughAnotherHandle) {
    const std::uint8_t barcode[] = "LINE7-0815";
    ASSERT_NE(bridge_->DevSaveBarcodeInfo(handle_, barcode, sizeof barcode), 0);
    ASSERT_NE(bridge_->DevWriteParameter(handle_, 5, 0xBEEF), 0);

    HidHandle other = Open(FindCollection3());
    ASSERT_NE(other, nullptr);
    std::uint8_t back[kBarcodeBlockBytes] = {};
    ASSERT_NE(bridge_->DevGetBarcodeInfo(other, back, sizeof back), 0);
    EXPECT_STREQ(reinterpret_cast<const char*>(back), "LINE7-0815");
    std::uint16_t word = 0;
    ASSERT_NE(bridge_->DevReadParameter(other, 5, &word), 0);
    EXPECT_EQ(word, 0xBEEF);
    std::uint8_t section[64];
    std::memset(section, 0xEE, sizeof section);
    EXPECT_EQ(bridge_->KV8350ReadSection(other, 1, 0, sizeof section, section), static_cast<int>(sizeof section));
    bridge_->CloseHIDDevice(other);
}

struct ReportSink {
    std::mutex mutex;
    std::vector<std::vector<std::uint8_t>> reports;
    std::atomic<bool> onCallerThread{false};
    std::thread::id caller = std::this_thread::get_id();
    static void Handle(void* context, std::uintptr_t, const std::uint8_t* report, std::size_t length) {
        auto* self = static_cast<ReportSink*>(context);
        if (std::this_thread::get_id() == self->caller) self->onCallerThread = true;
        std::lock_guard lock(self->mutex);
        self->reports.emplace_back(report, report + length);
    }
};

TEST_F(OvsimDll, RawDataReportsReachTheHandlerUntilItIsUnregistered) {
    ReportSink sink;
    const auto registration = bridge_->RegisterReportHandler(handle_, 0x3F, 0x53, &sink, &ReportSink::Handle);
    ASSERT_NE(registration, 0u);
    ASSERT_NE(bridge_->KV8350SetWorkingMode(handle_, 0x8004), 0);
    ASSERT_NE(bridge_->KV8350RequestRawData(handle_, 2), 0);
    std::size_t received;
    {
        // Reports travel before the reply: the frame is whole when the call returns.
        std::lock_guard lock(sink.mutex);
        ASSERT_FALSE(sink.reports.empty());
        for (const auto& r : sink.reports) {
            ASSERT_EQ(r.size(), kHidReportBytes);
            EXPECT_EQ(r[2], 0x3F);
            EXPECT_EQ(r[3], 0x53);
        }
        EXPECT_EQ(sink.reports.back()[4], 0x82);  // end of frame
        received = sink.reports.size();
    }
    EXPECT_FALSE(sink.onCallerThread.load());
    EXPECT_NE(bridge_->UnregisterReportHandler(handle_, registration), 0);
    ASSERT_NE(bridge_->KV8350RequestRawData(handle_, 2), 0);
    std::lock_guard lock(sink.mutex);
    EXPECT_EQ(sink.reports.size(), received);
}

TEST_F(OvsimDll, AnUnpluggedControllersHandleFailsFromThenOnAndAPlugBringsItBack) {
    HidDeviceRecord record;
    ASSERT_EQ(bridge_->GetDevType(handle_, record), kType6810App);
    ASSERT_EQ(Control(Op::ControlUnplug).reply.status, Status::Ok);

    char model[kDevTextBufferSize] = "untouched";
    EXPECT_TRUE(WaitUntil([&] { return bridge_->GetDevType(handle_, record) == 0; }));
    EXPECT_EQ(bridge_->GetDevModelName(handle_, model), 0);
    EXPECT_STREQ(model, "untouched");
    std::uint16_t word = 0;
    EXPECT_EQ(bridge_->DevReadParameter(handle_, 5, &word), 0);
    EXPECT_TRUE(FindCollection3().empty());
    EXPECT_EQ(Open("ovsim/main/hid#vid_04e7&pid_006a&col03"), nullptr);

    ASSERT_EQ(Control(Op::ControlPlug).reply.status, Status::Ok);
    // The old handle stays dead; a new one works.
    EXPECT_EQ(bridge_->GetDevType(handle_, record), 0);
    HidHandle again = OpenWhenThere();
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(bridge_->GetDevType(again, record), kType6810App);
    bridge_->CloseHIDDevice(again);
}

TEST_F(OvsimDll, InjectedFaultsReachTheCaller) {
    service::FaultRequest next;
    next.kind = service::FaultKindCode::FailNext;
    next.op = static_cast<std::uint16_t>(Op::GetDevModelName);
    next.count = 2;
    ASSERT_EQ(Control(Op::ControlFault, service::FaultArgs(next)).reply.status, Status::Ok);
    char model[kDevTextBufferSize] = {};
    EXPECT_EQ(bridge_->GetDevModelName(handle_, model), 0);
    EXPECT_EQ(bridge_->GetDevModelName(handle_, model), 0);
    EXPECT_NE(bridge_->GetDevModelName(handle_, model), 0);

    // The controller leaves the bus at the call (and comes back a little
    // later): that call and every later one on the handle fail.
    service::FaultRequest vanish;
    vanish.kind = service::FaultKindCode::VanishAt;
    vanish.op = static_cast<std::uint16_t>(Op::DevReadParameter);
    vanish.count = 1;
    vanish.returnAfterMs = 300;
    ASSERT_EQ(Control(Op::ControlFault, service::FaultArgs(vanish)).reply.status, Status::Ok);
    std::uint16_t word = 0;
    EXPECT_EQ(bridge_->DevReadParameter(handle_, 5, &word), 0);
    HidDeviceRecord record;
    EXPECT_TRUE(WaitUntil([&] { return bridge_->GetDevType(handle_, record) == 0; }));
    HidHandle again = OpenWhenThere();
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(bridge_->GetDevType(handle_, record), 0);
    EXPECT_EQ(bridge_->GetDevType(again, record), kType6810App);
    bridge_->CloseHIDDevice(again);
}

TEST_F(OvsimDll, DevconBesideTheLibraryRemovesAndRescansTheController) {
    // As the update tool runs it from its own folder: quotes inside the
    // argument text; devcon finds ovsim where the library does.
    const std::string devcon = platform::FolderOf(platform::ModuleFileName()) + "devcon.exe";
    platform::SpawnProcessRunner runner;
    auto removed = runner.RunAndWait(devcon, "remove \"*pid_006A*\" ");
    ASSERT_TRUE(removed.Ran()) << devcon << ": error " << removed.error;
    EXPECT_EQ(removed.exitCode, 0);
    HidDeviceRecord record;
    EXPECT_EQ(bridge_->GetDevType(handle_, record), 0);
    EXPECT_TRUE(FindCollection3().empty());

    auto rescanned = runner.RunAndWait(devcon, "rescan");
    ASSERT_TRUE(rescanned.Ran());
    EXPECT_EQ(rescanned.exitCode, 0);
    HidHandle again = OpenWhenThere();
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(bridge_->GetDevType(again, record), kType6810App);
    bridge_->CloseHIDDevice(again);
}

TEST_F(OvsimDll, AProgramEndsWithAHandleStillOpenAndTheControllerServesOn) {
    platform::SpawnProcessRunner runner;
    const std::string program = platform::FolderOf(platform::ModuleFileName()) + "ovsim_exit_with_open_handle.exe";
    auto ended = runner.RunAndWait(program, "");
    ASSERT_TRUE(ended.Ran()) << program << ": error " << ended.error;
    EXPECT_EQ(ended.exitCode, 0);
    // Its connection went with it; this program's handle never noticed.
    HidDeviceRecord record;
    EXPECT_EQ(bridge_->GetDevType(handle_, record), kType6810App);
}

}  // namespace
}  // namespace overta::device
