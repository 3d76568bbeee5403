// The real ovsim and devcon programs as child processes: ovsim killed with
// SIGKILL in the middle of a download, and devcon's remove and rescan.
#include <atomic>
#include <csignal>
#include <fstream>
#include <map>
#include <memory>
#include <set>

#include <nlohmann/json.hpp>

#include "device/SimBridge.h"
#include "platform/WholeFile.h"
#include "sim/SimController.h"
#include "sim/service/SeqPacket.h"
#include "tests/service/ServiceFixture.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/SimulatorProcess.h"

namespace overta::service {
namespace {

using namespace overta::service::testing;
using device::HidHandle;
using device::SimBridge;
using overta::testing::ChildProcess;
using overta::testing::SimulatorProcess;

// Gives each test its own temporary folder, removed on teardown, which holds the state, sockets
// and output of the programs it runs.
class ProcessTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = MakeTempFolder();
        ASSERT_FALSE(folder_.empty());
    }
    void TearDown() override { std::filesystem::remove_all(folder_); }

    // Runs a program to its end, with OVERTA_DEVICE set for it when given.
    int RunProgram(const std::string& program, const std::vector<std::string>& args, const std::string& device = {}) {
        std::map<std::string, std::string> settings;
        if (!device.empty()) settings["OVERTA_DEVICE"] = device;
        // Child output lands under the name "run" in folder_; later checks read folder_/run.out
        // and folder_/run.err after each call.
        return ChildProcess::Run(program, args, settings, folder_, "run");
    }

    std::filesystem::path folder_;
};

// --- ovsim killed in the middle of a download ---

class KilledServer : public ProcessTest {
protected:
    // The profile file describes the single controller "a" that ovsim serves, built on profile
    // 6810 with absentMs set to 200.
    void SetUp() override {
        ProcessTest::SetUp();
        socket_ = SimulatorProcess::SocketIn(folder_);
        profileFile_ = (folder_ / "quick.json").string();
        std::ofstream(profileFile_) << R"({"base": "6810", "absentMs": 200})";
    }
    void TearDown() override {
        server_.reset();
        ProcessTest::TearDown();
    }
    // saveDelayMs goes to ovsim as --save-delay. The method returns only once a SeqPacket connect
    // to socket_ succeeds, so callers can open bridges at once.
    void StartOvsim(const std::string& saveDelayMs = "20") {
        server_ = std::make_unique<SimulatorProcess>(OVSIM_PATH, folder_, std::vector<std::string>{"a=" + profileFile_},
                                                     std::vector<std::string>{"--save-delay", saveDelayMs});
        ASSERT_TRUE(server_->Process().Started());
        ASSERT_TRUE(WaitUntil([&] { return SeqPacket::Connect(socket_).Valid(); }))
            << "awaited ovsim listening on " << socket_;
    }
    // Polls until the bridge enumerates collection 3 and OpenPath opens it. If that never happens
    // within WaitUntil, it records a failure and returns null.
    HidHandle OpenWhenBack(SimBridge& bridge) {
        HidHandle h = nullptr;
        EXPECT_TRUE(WaitUntil([&] {
            const std::string path = FindKnownCollection3(bridge);
            return !path.empty() && (h = OpenPath(bridge, path)) != nullptr;
        })) << "awaited the controller enumerated and opened again";
        return h;
    }

    std::string socket_;
    std::string profileFile_;
    std::unique_ptr<SimulatorProcess> server_;
};

TEST_F(KilledServer, StateFolderHoldsTheRecordsWrittenSoFarOrNone) {
    StartOvsim();
    sim::FirmwareIdentity identity;
    identity.typeCode = 10;
    identity.model = "P6810-8350";
    identity.version = "7.00";
    const auto image = BuildImage(identity, 3000);

    int written = 0;
    {
        SimBridge bridge(socket_);
        HidHandle h = OpenWhenBack(bridge);
        ASSERT_NE(h, nullptr);
        // Invalidating the application and then resetting ends this handle. It is closed, and the
        // controller is opened again once it is enumerated, before the flash is erased.
        ASSERT_NE(bridge.DevIAPInvalidAppInfo(h), 0);
        ASSERT_NE(bridge.DevMCUReset(h), 0);
        bridge.CloseHIDDevice(h);
        h = OpenWhenBack(bridge);
        ASSERT_NE(h, nullptr);
        ASSERT_NE(bridge.DevIAPEraseFlash(h), 0);

        // The kill lands right after the 800th acknowledged record, with the
        // download still streaming; the next write finds the server gone.
        for (const auto& row : image) {
            // The signal is sent before the 801st write. Either that write or a later one fails
            // once the process is gone, and the loop stops there without counting it.
            if (written == 800) server_->Process().Signal(SIGKILL);
            if (bridge.DevIAPWriteBlock(h, row.page, row.block, 32, row.checksum, row.data.data()) == 0) break;
            ++written;
        }
        // Wait reports death by a signal as 128 plus the signal number, so 137 for SIGKILL.
        EXPECT_EQ(server_->Process().Wait(), 128 + SIGKILL);
        server_.reset();
    }
    ASSERT_GE(written, 800);
    // If every row had been written, the kill would have missed the download and the test would
    // prove nothing.
    ASSERT_LT(written, static_cast<int>(image.size())) << "the download ended before the kill";

    // The state file is whole and loads into a controller of the family.
    auto text = platform::ReadWholeFile((folder_ / "state" / "a.state.json").string());
    ASSERT_FALSE(text.empty());
    nlohmann::json state = nlohmann::json::parse(text, nullptr, false);
    ASSERT_FALSE(state.is_discarded());
    // A model of the same profile, with a clock fixed at 0, rebuilds controller "a" from the saved
    // JSON.
    sim::SimController model(sim::LoadProfileFile(profileFile_), [] { return std::uint64_t{0}; }, "a");
    ASSERT_TRUE(model.LoadState(state["controller"]));
    // Flash holds rows 0..m-1 of the image, m no more than were acknowledged.
    const auto& flash = model.Flash();
    // Flash iterates in row order. Every row must follow the one before it, starting at 0, and
    // match the image. For example, with 800 rows acknowledged, rows 0..k-1 may be stored for any
    // k up to 800.
    EXPECT_LE(flash.size(), static_cast<std::size_t>(written));
    std::uint32_t expected = 0;
    for (const auto& [row, data] : flash) {
        ASSERT_EQ(row, expected) << "flash is no prefix of the download";
        EXPECT_EQ(data, image[row].data) << "row " << row;
        ++expected;
    }
    // The application info was invalidated before erasing, so a partial download never counts as a
    // valid application.
    EXPECT_FALSE(model.ApplicationValid());

    // ovsim starts again on that state: the controller is in its loader, and
    // the download can simply be run again.
    StartOvsim();
    SimBridge bridge(socket_);
    HidHandle h = OpenWhenBack(bridge);
    ASSERT_NE(h, nullptr);
    device::HidDeviceRecord record;
    EXPECT_EQ(bridge.GetDevType(h, record), 3);
    ASSERT_NE(bridge.DevIAPEraseFlash(h), 0);
    for (const auto& row : image)
        ASSERT_NE(bridge.DevIAPWriteBlock(h, row.page, row.block, 32, row.checksum, row.data.data()), 0);
    // After all rows are rewritten, the CRC check covers image.size() rows against ImageCrc of the
    // whole image.
    ASSERT_NE(bridge.DevIAPCheckBinaryCRC(h, static_cast<std::uint16_t>(image.size()), ImageCrc(image)), 0);
    ASSERT_NE(bridge.DevMCUReset(h), 0);
    bridge.CloseHIDDevice(h);
    h = OpenWhenBack(bridge);
    ASSERT_NE(h, nullptr);
    char version[device::kDevTextBufferSize] = {};
    ASSERT_NE(bridge.GetDevVersionName(h, version), 0);
    // After the reset, the controller reports the version of the identity built into the image.
    EXPECT_STREQ(version, "7.00");
}

TEST_F(KilledServer, TerminatedServerSavesAndRestartsWithTheSameMemory) {
    // A 60000 ms save delay means the barcode can reach disk during this test only through the
    // save made on shutdown.
    StartOvsim("60000");
    {
        SimBridge bridge(socket_);
        HidHandle h = OpenWhenBack(bridge);
        ASSERT_NE(h, nullptr);
        const std::uint8_t barcode[] = "SN-77";
        // sizeof includes the terminating zero, so 6 bytes are saved and EXPECT_STREQ can read
        // them back.
        ASSERT_NE(bridge.DevSaveBarcodeInfo(h, barcode, sizeof barcode), 0);
    }
    // Terminated long before the write-behind delay runs out: the server
    // saves the write on its way out.
    server_->Process().Signal(SIGTERM);
    // On SIGTERM ovsim exits with 0, and afterwards nothing accepts connections on its socket.
    EXPECT_EQ(server_->Process().Wait(), 0);
    server_.reset();
    EXPECT_FALSE(SeqPacket::Connect(socket_).Valid());

    StartOvsim();
    SimBridge bridge(socket_);
    HidHandle h = OpenWhenBack(bridge);
    ASSERT_NE(h, nullptr);
    std::uint8_t back[device::kBarcodeBlockBytes] = {};
    ASSERT_NE(bridge.DevGetBarcodeInfo(h, back, sizeof back), 0);
    EXPECT_STREQ(reinterpret_cast<const char*>(back), "SN-77");
}

TEST_F(ProcessTest, OvsimRefusesBadCommandLines) {
    const std::string socket = (folder_ / "s.sock").string();
    const std::string state = (folder_ / "state").string();
    // Exit code 2 is expected for a missing controller, a controller without a profile, and an
    // unknown profile. A controller name that climbs out of the state folder gets 1, and so does a
    // command with no server to answer it.
    EXPECT_EQ(RunProgram(OVSIM_PATH, {"serve", "--socket", socket, "--state", state}), 2);
    EXPECT_EQ(RunProgram(OVSIM_PATH, {"serve", "--socket", socket, "--state", state, "--controller", "a"}), 2);
    EXPECT_EQ(RunProgram(OVSIM_PATH, {"serve", "--socket", socket, "--state", state, "--controller", "a=9999"}), 2);
    EXPECT_EQ(RunProgram(OVSIM_PATH, {"serve", "--socket", socket, "--state", state, "--controller", "../x=6810"}), 1);
    EXPECT_EQ(RunProgram(OVSIM_PATH, {"--socket", socket, "unplug", "a"}), 1);  // nobody serves
    EXPECT_EQ(RunProgram(OVSIM_PATH, {"--socket", socket, "fault", "a", "explode"}), 2);
    // The "../x" controller must not have left a state file one level above the state folder.
    EXPECT_FALSE(std::filesystem::exists(folder_ / "x.state.json"));
    // TCP on the loopback only, and a port file only with a TCP listener.
    const std::vector<std::string> serve{"serve", "--state", state, "--controller", "a=6810"};
    struct Case {
        std::vector<std::string> extra;
        const char* said;
    };
    // Each bad TCP option exits with 2 and writes the quoted phrase to run.err. The listener must
    // be on the loopback, given as HOST:PORT, and --port-file is accepted only with --listen-tcp.
    const Case cases[] = {
        {{"--socket", socket, "--listen-tcp", "0.0.0.0:0"}, "not a loopback address"},
        {{"--socket", socket, "--listen-tcp", "192.168.7.1:4100"}, "not a loopback address"},
        {{"--socket", socket, "--listen-tcp", "127.0.0.1"}, "is not HOST:PORT"},
        {{"--socket", socket, "--port-file", (folder_ / "port").string()}, "--port-file needs --listen-tcp"},
        {{"--socket", "tcp:127.0.0.1:0"}, "--listen-tcp HOST:PORT"},
    };
    for (const auto& c : cases) {
        auto args = serve;
        args.insert(args.end(), c.extra.begin(), c.extra.end());
        EXPECT_EQ(RunProgram(OVSIM_PATH, args), 2) << c.extra.back();
        EXPECT_NE(platform::ReadWholeFile((folder_ / "run.err").string()).find(c.said), std::string::npos)
            << c.extra.back();
    }
    // None of the refused runs may leave a port file or a socket behind.
    EXPECT_FALSE(std::filesystem::exists(folder_ / "port"));
    EXPECT_FALSE(std::filesystem::exists(socket));
}

// --- ovsim over TCP: the address a Windows program under Wine uses ---

TEST_F(ProcessTest, OvsimServesItsTcpListenerToBridgesControlCommandsAndDevcon) {
    const auto portFile = folder_ / "ovsim.port";
    // Port 0 lets ovsim bind any free loopback port, and ovsim writes the bound port to the port
    // file followed by a newline.
    SimulatorProcess server(OVSIM_PATH, folder_, {"a=6810"},
                            {"--listen-tcp", "127.0.0.1:0", "--port-file", portFile.string()});
    ASSERT_TRUE(server.Serving());
    std::string port;
    ASSERT_TRUE(WaitUntil([&] { return !(port = platform::ReadWholeFile(portFile.string())).empty(); }))
        << "awaited the port file";
    ASSERT_EQ(port.back(), '\n');
    port.pop_back();
    // A port file reading "0" would mean the requested port, not the bound one, had been written.
    ASSERT_NE(port, "0");
    const std::string address = "tcp:127.0.0.1:" + port;
    EXPECT_TRUE(WaitUntil([&] { return server.Process().Out().find(" and " + address) != std::string::npos; }))
        << "the serving line names the bound address: " << server.Process().Out();

    SimBridge bridge(address);
    std::atomic<int> removals{0};
    // The listener counts removals, which arrive on another thread, so the count is atomic.
    bridge.SetRemovalListener([&](HidHandle) { ++removals; });
    HidHandle h = OpenPath(bridge, FindKnownCollection3(bridge));
    ASSERT_NE(h, nullptr);
    device::HidDeviceRecord record;
    EXPECT_EQ(bridge.GetDevType(h, record), 10);

    EXPECT_EQ(RunProgram(OVSIM_PATH, {"--socket", address, "unplug", "a"}), 0);
    EXPECT_TRUE(WaitUntil([&] { return removals.load() == 1; })) << "awaited the removal of the open handle";
    // Once unplugged, the open handle answers GetDevType with 0 and collection 3 is no longer
    // enumerated. Plugging the controller in again makes it enumerable again.
    EXPECT_EQ(bridge.GetDevType(h, record), 0);
    EXPECT_TRUE(FindKnownCollection3(bridge).empty());
    EXPECT_EQ(RunProgram(OVSIM_PATH, {"--socket", address, "plug", "a"}), 0);
    EXPECT_FALSE(FindKnownCollection3(bridge).empty());
    EXPECT_EQ(RunProgram(OVSIM_PATH, {"--socket", address, "show", "a"}), 0);
    EXPECT_NE(platform::ReadWholeFile((folder_ / "run.out").string()).find("controller a (profile 6810"),
              std::string::npos);

    // devcon reaches the simulator through the sim: setting given as OVERTA_DEVICE. Removing the
    // matching pattern takes collection 3 away until rescan brings it back.
    EXPECT_EQ(RunProgram(DEVCON_PATH, {"remove", "\"*pid_006A*\""}, "sim:" + address), 0);
    EXPECT_TRUE(FindKnownCollection3(bridge).empty());
    EXPECT_EQ(RunProgram(DEVCON_PATH, {"rescan"}, "sim:" + address), 0);
    EXPECT_FALSE(FindKnownCollection3(bridge).empty());
    bridge.CloseHIDDevice(h);
}

// --- devcon ---

class Devcon : public ProcessTest {
protected:
    // Serves two controllers in-process, "a" on profile 6810 and "b" on 4500. device_ is the
    // setting handed to devcon, and bridge_ watches the same socket.
    void SetUp() override {
        ProcessTest::SetUp();
        sim::SimProfile other = QuickProfile("4500");
        server_ = std::make_unique<InProcessServer>(
            folder_, std::vector<ServedController>{{"a", QuickProfile("6810")}, {"b", other}});
        ASSERT_TRUE(server_->Ok()) << server_->Error();
        device_ = "sim:" + server_->Socket();
        bridge_ = std::make_unique<SimBridge>(server_->Socket());
    }
    void TearDown() override {
        bridge_.reset();
        server_.reset();
        ProcessTest::TearDown();
    }
    // The instances ("ovsim/a/", "ovsim/b/") present on the bus.
    std::set<std::string> Present() {
        struct Collect {
            static int Add(void* c, const char* path, const char*, std::uint32_t, std::uint32_t) {
                std::string p(path);
                // This keeps the path up to the first slash at or after index 6. For example,
                // "ovsim/a/col3" has that slash at index 7 and yields "ovsim/a/". A path with no
                // such slash gives npos + 1, which is 0, so it adds an empty string.
                static_cast<std::set<std::string>*>(c)->insert(p.substr(0, p.find('/', 6) + 1));
                return 0;
            }
        };
        std::set<std::string> instances;
        bridge_->EnumerateKnownHidDevices(&instances, &Collect::Add);
        return instances;
    }

    std::unique_ptr<InProcessServer> server_;
    std::unique_ptr<SimBridge> bridge_;
    std::string device_;
};

TEST_F(Devcon, RemoveTakesTheMatchingControllerAwayUntilRescan) {
    ASSERT_EQ(Present(), (std::set<std::string>{"ovsim/a/", "ovsim/b/"}));
    std::atomic<int> removals{0};
    bridge_->SetRemovalListener([&](HidHandle) { ++removals; });
    HidHandle h = OpenPath(*bridge_, FindKnownCollection3(*bridge_));
    ASSERT_NE(h, nullptr);

    // As the update tool runs it: quotes inside the argument, a trailing blank.
    EXPECT_EQ(RunProgram(DEVCON_PATH, {"remove", "\"*pid_006A*\"", ""}, device_), 0);
    EXPECT_EQ(Present(), (std::set<std::string>{"ovsim/b/"}));
    EXPECT_TRUE(WaitUntil([&] { return removals.load() == 1; })) << "awaited the removal of the open handle";
    device::HidDeviceRecord record;
    EXPECT_EQ(bridge_->GetDevType(h, record), 0);

    EXPECT_EQ(RunProgram(DEVCON_PATH, {"rescan", ""}, device_), 0);
    EXPECT_EQ(Present(), (std::set<std::string>{"ovsim/a/", "ovsim/b/"}));
    // Rescan brings the controller back, but the handle opened before the removal stays dead.
    EXPECT_EQ(bridge_->GetDevType(h, record), 0);  // a new handle is needed
}

TEST_F(Devcon, PatternsThatNameNoDeviceAreRefusedAndRemoveNothing) {
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {"remove", "\"**\""}, {"remove", "\"*\""}, {"remove"}, {"remove", "\"\"", ""}}) {
        EXPECT_NE(RunProgram(DEVCON_PATH, args, device_), 0) << args.back();
        EXPECT_EQ(Present().size(), 2u) << args.back();
    }
    EXPECT_NE(RunProgram(DEVCON_PATH, {}, device_), 0);
    EXPECT_NE(RunProgram(DEVCON_PATH, {"frobnicate"}, device_), 0);
    // A pattern that matches nothing removes nothing and is no failure.
    EXPECT_EQ(RunProgram(DEVCON_PATH, {"remove", "\"*VID_FFFF*\""}, device_), 0);
    EXPECT_EQ(Present().size(), 2u);
}

TEST_F(Devcon, FailsWhenNoServiceAnswers) {
    // One setting names a socket file that was never created, and the other names loopback port 1,
    // where nothing is expected to listen. An unknown scheme fails as well.
    for (const std::string& nowhere : {"sim:" + (folder_ / "nobody.sock").string(), std::string("sim:tcp:127.0.0.1:1")}) {
        EXPECT_NE(RunProgram(DEVCON_PATH, {"remove", "\"*VID_04E7*\""}, nowhere), 0) << nowhere;
        EXPECT_NE(RunProgram(DEVCON_PATH, {"rescan"}, nowhere), 0) << nowhere;
    }
    EXPECT_NE(RunProgram(DEVCON_PATH, {"rescan"}, "usb:whatever"), 0);
}

}  // namespace
}  // namespace overta::service
