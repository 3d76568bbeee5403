// The device library loaded at run time: its C header against the tools' own
// record, the refusal of every kind of broken library, and libovsim_hidbridge.so
// answering as the socket backend does, removals included.
#include "device/LibraryBridge.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <string_view>
#include <thread>
#include <type_traits>
#include <vector>

#include <overta/hidbridge.h>

#include "device/DeviceFactory.h"
#include "device/SimBridge.h"
#include "sim/service/ControlClient.h"
#include "sim/service/SeqPacket.h"
#include "tests/device/HidBridgeHeaderCheck.h"
#include "tests/service/ServiceFixture.h"
#include "tests/support/TestFolder.h"
#include "tests/support/TestFolder.h"

namespace overta::device {
namespace {

using overta::testing::MakeTestFolder;
using overta::testing::ScopedTestFolder;
using service::testing::FindKnownCollection3;
using service::testing::InProcessServer;
using service::testing::OpenPath;
using service::testing::QuickProfile;
using service::testing::WaitUntil;

// Sets an environment variable for one scope and puts the old value back.
class ScopedSetting {
public:
    ScopedSetting(const char* name, const std::string& value) : name_(name) {
        const char* old = std::getenv(name);
        if (old != nullptr) old_ = old;
        ::setenv(name, value.c_str(), 1);
    }
    ~ScopedSetting() {
        if (old_) {
            ::setenv(name_, old_->c_str(), 1);
        } else {
            ::unsetenv(name_);
        }
    }

private:
    const char* name_;
    std::optional<std::string> old_;
};

TEST(HidBridgeHeader, ACCompilerLaysTheRecordOutAsTheToolsDo) {
    // 524 bytes: the 512-byte path, two 32-bit numbers, two 16-bit words,
    // packed in that order.
    const OvertaRecordLayout c = OvertaRecordLayoutAsC();
    EXPECT_EQ(c.size, 524u);
    EXPECT_EQ(c.path, 0u);
    EXPECT_EQ(c.number1, 512u);
    EXPECT_EQ(c.number2, 516u);
    EXPECT_EQ(c.word1, 520u);
    EXPECT_EQ(c.word2, 522u);
}

// Each broken library is refused with one line naming the file and the
// reason; chosen by OVERTA_DEVICE, it leaves a bridge that finds no
// controller, and the reason comes with it.
TEST(LibraryLoading, BrokenLibrariesAreRefusedWithTheirReason) {
    const ScopedTestFolder folder("ovlib");
    const std::string absent = folder.File("absent.so");
    const std::string text = folder.File("text.so");
    std::ofstream(text) << "This file is a note about a device library, not a device library itself.\n";

    struct Case {
        const char* what;
        std::string path;
        std::string reason;
    };
    const Case cases[] = {
        {"missing file", absent, "cannot be loaded: " + absent + ": cannot open shared object file: No such file or directory"},
        {"not a shared object", text, "cannot be loaded: " + text + ": invalid ELF header"},
        {"wrong interface version", WRONG_VERSION_LIBRARY_PATH,
         "implements interface version " + std::to_string(OVERTA_HIDBRIDGE_INTERFACE_VERSION + 1) +
             ", these tools need version " + std::to_string(OVERTA_HIDBRIDGE_INTERFACE_VERSION)},
        {"one operation missing", MISSING_OPERATION_LIBRARY_PATH, "lacks KV8350SetAutoFrequency"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string message = "device library " + c.path + ": " + c.reason;
        std::string error;
        EXPECT_EQ(LibraryBridge::Load(c.path, &error), nullptr);
        EXPECT_EQ(error, message);

        ScopedSetting device(kDeviceVariable, std::string(kLibraryScheme) + c.path);
        std::string why;
        auto bridge = CreateHidBridge(&why);
        ASSERT_NE(bridge, nullptr);
        EXPECT_EQ(why, message + "; no controller can be reached");
        HidDeviceRecord record;
        EXPECT_EQ(FindKnownCollection3(*bridge), "");
        record.SetPath("ovsim/a/hid#vid_04e7&pid_006a&col03");
        EXPECT_EQ(bridge->OpenHIDDevice(record), nullptr);
    }
}

// Calls `function` with every argument zero, null or empty, and says how it
// ended: "failure value", "result <n>", "a handle" or "exception".
template <typename Result, typename... Args>
std::string OutcomeOfCall(Result (*function)(Args...)) {
    try {
        const Result result = function(Args{}...);
        if (result == Result{}) return "failure value";
        if constexpr (std::is_pointer_v<Result>) return "a handle";
        else return "result " + std::to_string(result);
    } catch (...) {
        return "exception";
    }
}

// A C function must not let an exception out: a C caller cannot catch it and
// a C++ caller would not expect it (a library thread that cannot start, a
// failed allocation). libovsim_hidbridge.so's own exports over a bridge that
// throws on every call, each called once for each kind of exception, give
// their failure value (0, or NULL for OpenHIDDevice) every time.
TEST(LibraryExports, EveryExportGivesItsFailureValueWhenTheBridgeThrows) {
    void* library = ::dlopen(THROWING_BRIDGE_LIBRARY_PATH, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << ::dlerror();
    const auto reached = reinterpret_cast<int (*)()>(::dlsym(library, "ThrowingBridgeCalls"));
    ASSERT_NE(reached, nullptr);

    constexpr int kKindsOfException = 3;
    int operations = 0;
    const auto check = [&](const char* name, auto function) {
        SCOPED_TRACE(name);
        ASSERT_NE(function, nullptr);
        ++operations;
        for (int kind = 0; kind < kKindsOfException; ++kind) EXPECT_EQ(OutcomeOfCall(function), "failure value");
    };
#define OVERTA_CHECK_EXPORT(name)                                                      \
    if (std::string_view(#name) != "HidBridgeInterfaceVersion")                        \
        check(#name, reinterpret_cast<decltype(&::name)>(::dlsym(library, #name)));
    OVERTA_HIDBRIDGE_FUNCTIONS(OVERTA_CHECK_EXPORT)
#undef OVERTA_CHECK_EXPORT
    EXPECT_EQ(operations, 51) << "every operation but the version query";
    EXPECT_EQ(reached(), operations * kKindsOfException) << "each call went through the throwing bridge";
    ::dlclose(library);
}

TEST(LibraryLoading, SettingsNameTheLibraryAndWhereOvsimIsForIt) {
    ScopedSetting ovsim(kOvsimSocketVariable, "/run/line3/ovsim.sock");
    EXPECT_EQ(LibraryFromSetting("lib:/opt/maker/libhid.so"), "/opt/maker/libhid.so");
    EXPECT_EQ(LibraryFromSetting("lib:"), std::nullopt);
    EXPECT_EQ(LibraryFromSetting("sim:/x.sock"), std::nullopt);
    EXPECT_EQ(LibraryFromSetting(nullptr), std::nullopt);
    // devcon and ovsim's own commands follow our library to its ovsim.
    EXPECT_EQ(SimSocketFromSetting("lib:/opt/maker/libhid.so"), "/run/line3/ovsim.sock");
    EXPECT_EQ(OvsimSocketPath(), "/run/line3/ovsim.sock");
    ScopedSetting empty(kOvsimSocketVariable, "");
    EXPECT_EQ(OvsimSocketPath(), service::DefaultSocketPath());

    ScopedSetting device(kDeviceVariable, "lib:");
    std::string error;
    EXPECT_EQ(CreateHidBridge(&error), nullptr);
    EXPECT_NE(error.find("OVERTA_DEVICE=lib: names no device backend"), std::string::npos) << error;
}

// How many calls a removal listener has begun and ended; kept outside the
// listener's owner, so it can still be read once the owner is gone.
struct ListenerCalls {
    std::atomic<int> begun{0};
    std::atomic<int> ended{0};
};

// Records the removals a bridge reports for as long as it lives, as the
// update page listens: registered in the constructor, unregistered in the
// destructor, so no way out of a test leaves the bridge calling into a dead
// frame. `dawdle` keeps every call inside the listener that long before it
// writes into this object, which widens the window a torn-down owner would
// have to be written after its death.
class RemovalRecorder {
public:
    explicit RemovalRecorder(HidBridge& bridge, ListenerCalls* calls = nullptr,
                             std::chrono::milliseconds dawdle = std::chrono::milliseconds(0))
        : bridge_(bridge) {
        bridge_.SetRemovalListener([this, calls, dawdle](HidHandle h) {
            if (calls != nullptr) ++calls->begun;
            std::this_thread::sleep_for(dawdle);
            {
                std::lock_guard lock(mutex_);
                removed_.push_back(h);
            }
            if (calls != nullptr) ++calls->ended;
        });
    }
    ~RemovalRecorder() { bridge_.SetRemovalListener({}); }
    RemovalRecorder(const RemovalRecorder&) = delete;
    RemovalRecorder& operator=(const RemovalRecorder&) = delete;

    std::vector<HidHandle> Removed() {
        std::lock_guard lock(mutex_);
        return removed_;
    }

private:
    HidBridge& bridge_;
    std::mutex mutex_;
    std::vector<HidHandle> removed_;
};

// Unplugs one controller of the server for a scope and plugs it back when
// the scope ends, however it ends, so that no later test finds it missing.
class UnpluggedController {
public:
    UnpluggedController(const InProcessServer& server, HidBridge& bridge, std::string name)
        : server_(server), bridge_(bridge), name_(std::move(name)) {
        reached_ = service::SendControl(server_.Socket(), service::Op::ControlUnplug, {}, name_).reached;
    }
    ~UnpluggedController() { Plug(); }
    UnpluggedController(const UnpluggedController&) = delete;
    UnpluggedController& operator=(const UnpluggedController&) = delete;

    // Whether ovsim took the unplug.
    bool Reached() const { return reached_; }
    // Plugs it back now; true once the bridge lists it again.
    bool Plug() {
        if (!reached_) return true;
        reached_ = false;
        if (!service::SendControl(server_.Socket(), service::Op::ControlPlug, {}, name_).reached) return false;
        return WaitUntil([&] { return !FindKnownCollection3(bridge_).empty(); });
    }

private:
    const InProcessServer& server_;
    HidBridge& bridge_;
    std::string name_;
    bool reached_ = false;
};

// libovsim_hidbridge.so against an ovsim in this process. The library picks
// its ovsim at its first call, once per process, so the server and the
// loaded library are made once and serve every test of the suite in every
// repetition of the run (a second server would not be the one the library
// talks to); they go when the process ends.
class OvsimLibrary : public ::testing::Test {
protected:
    struct Shared {
        Shared() : folder(MakeTestFolder("ovlib")) {
            server = std::make_unique<InProcessServer>(folder, std::vector<service::ServedController>{{"a", QuickProfile("6810")}});
            ::setenv(kOvsimSocketVariable, server->Socket().c_str(), 1);
            library = LibraryBridge::Load(OVSIM_HIDBRIDGE_PATH, &loadError);
        }
        ~Shared() {
            library.reset();
            server.reset();
            std::filesystem::remove_all(folder);
        }
        std::filesystem::path folder;
        std::unique_ptr<InProcessServer> server;
        std::unique_ptr<LibraryBridge> library;
        std::string loadError;
    };
    static Shared& Once() {
        static Shared shared;
        return shared;
    }

    void SetUp() override {
        ASSERT_TRUE(server_->Ok()) << server_->Error();
        ASSERT_NE(library_, nullptr) << Once().loadError;
    }

    InProcessServer* const server_ = Once().server.get();
    LibraryBridge* const library_ = Once().library.get();
};

TEST_F(OvsimLibrary, AnswersAsTheSocketBackendDoes) {
    SimBridge direct(server_->Socket());
    const std::string path = FindKnownCollection3(*library_);
    ASSERT_FALSE(path.empty());
    EXPECT_EQ(path, FindKnownCollection3(direct));
    const HidHandle viaLibrary = OpenPath(*library_, path);
    const HidHandle viaSocket = OpenPath(direct, path);
    ASSERT_NE(viaLibrary, nullptr);
    ASSERT_NE(viaSocket, nullptr);

    HidDeviceRecord record;
    record.SetPath(path);
    EXPECT_EQ(library_->GetDevType(viaLibrary, record), direct.GetDevType(viaSocket, record));
    char mine[kDevTextBufferSize] = {}, theirs[kDevTextBufferSize] = {};
    EXPECT_NE(library_->GetDevModelName(viaLibrary, mine), 0);
    direct.GetDevModelName(viaSocket, theirs);
    EXPECT_STREQ(mine, theirs);
    EXPECT_STREQ(mine, "P6810-8350");
    std::uint8_t info[7] = {}, expected[7] = {};
    EXPECT_NE(library_->GetDevFirmwareInfo(viaLibrary, &info[0], &info[1], &info[2], &info[3], &info[4], &info[5],
                                           &info[6]),
              0);
    direct.GetDevFirmwareInfo(viaSocket, &expected[0], &expected[1], &expected[2], &expected[3], &expected[4],
                              &expected[5], &expected[6]);
    EXPECT_EQ(std::vector<std::uint8_t>(info, info + 7), std::vector<std::uint8_t>(expected, expected + 7));

    // A write through the library is what the other client reads back, and
    // a read through it carries the word out.
    std::uint16_t word = 0;
    ASSERT_NE(library_->DevWriteParameter(viaLibrary, 5, 0xBEEF), 0);
    EXPECT_NE(direct.DevReadParameter(viaSocket, 5, &word), 0);
    EXPECT_EQ(word, 0xBEEF);
    ASSERT_NE(direct.DevWriteParameter(viaSocket, 6, 0x1234), 0);
    EXPECT_NE(library_->DevReadParameter(viaLibrary, 6, &word), 0);
    EXPECT_EQ(word, 0x1234);

    EXPECT_EQ(library_->CloseHIDDevice(viaLibrary), 1);
    EXPECT_EQ(library_->GetDevType(viaLibrary, record), 0) << "a closed handle answers nothing";
    EXPECT_EQ(library_->CloseHIDDevice(viaLibrary), 0);
    direct.CloseHIDDevice(viaSocket);
}

TEST_F(OvsimLibrary, RemovalOfAnOpenControllerReachesTheListenerOnce) {
    RemovalRecorder recorder(*library_);
    const HidHandle h = OpenPath(*library_, FindKnownCollection3(*library_));
    ASSERT_NE(h, nullptr);

    UnpluggedController unplugged(*server_, *library_, "a");
    ASSERT_TRUE(unplugged.Reached());
    ASSERT_TRUE(WaitUntil([&] { return !recorder.Removed().empty(); }));
    EXPECT_EQ(recorder.Removed(), std::vector<HidHandle>{h});
    HidDeviceRecord record;
    EXPECT_EQ(library_->GetDevType(h, record), 0) << "a removed controller's handle is dead";
    EXPECT_EQ(library_->CloseHIDDevice(h), 1) << "and the caller still closes it";

    ASSERT_TRUE(unplugged.Plug());
    const HidHandle again = OpenPath(*library_, FindKnownCollection3(*library_));
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(library_->CloseHIDDevice(again), 1);
    EXPECT_EQ(recorder.Removed().size(), 1u) << "closing a handle ourselves is no removal";
}

// The page is torn down while a thread of the backend is telling it of a
// removal. Unregistering must wait for that call: once it has returned the
// owner may go at once. The listener dawdles inside, so that an
// unregistration that did not wait would let the recorder be freed under it
// (the address sanitizer reports that write; the call counts show it without
// one). Both backends that call from their own threads: the loaded library
// (whose removals come from its reader threads through its C handler) and
// the socket backend itself.
TEST_F(OvsimLibrary, UnregisteringWaitsForARemovalCallInProgress) {
    SimBridge direct(server_->Socket());
    struct Case {
        const char* what;
        HidBridge& bridge;
    };
    const Case cases[] = {{"loaded library", *library_}, {"socket backend", direct}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ListenerCalls calls;
        auto page = std::make_unique<RemovalRecorder>(c.bridge, &calls, std::chrono::milliseconds(200));
        const HidHandle h = OpenPath(c.bridge, FindKnownCollection3(c.bridge));
        ASSERT_NE(h, nullptr);
        {
            UnpluggedController unplugged(*server_, c.bridge, "a");
            ASSERT_TRUE(unplugged.Reached());
            ASSERT_TRUE(WaitUntil([&] { return calls.begun.load() == 1; })) << "awaited the removal call";
            page.reset();
            EXPECT_EQ(calls.ended.load(), 1) << "unregistration returned while the listener was still running";
            EXPECT_EQ(calls.begun.load(), 1);
            // Had it not waited, the listener would still be running on `calls`.
            EXPECT_TRUE(WaitUntil([&] { return calls.ended.load() == calls.begun.load(); }));
        }
        EXPECT_EQ(c.bridge.CloseHIDDevice(h), 1);
    }
}

}  // namespace
}  // namespace overta::device
