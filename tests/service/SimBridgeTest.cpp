// ovsim's server and SimBridge end to end, on a socket in a temp folder and
// on the server's TCP listener: every case runs over both, since a client
// must not be able to tell them apart.
#include "device/SimBridge.h"

#include <sys/types.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <fstream>
#include <iterator>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>

#include "platform/LittleEndian.h"
#include "sim/SimController.h"
#include "sim/service/ControlClient.h"
#include "sim/service/MessageFrame.h"
#include "sim/service/SeqPacket.h"
#include "sim/service/TcpSocket.h"
#include "tests/service/ServiceFixture.h"

namespace overta::service {
namespace {

using namespace overta::service::testing;
using device::HidHandle;
using device::SimBridge;

constexpr int kType6810App = 10;
constexpr int kType6810Loader = 3;

enum class Transport { Unix, Tcp };

class SimBridgeTest : public ::testing::TestWithParam<Transport> {
protected:
    void SetUp() override {
        folder_ = MakeTempFolder();
        ASSERT_FALSE(folder_.empty());
    }
    void TearDown() override {
        bridge_.reset();
        server_.reset();
        std::filesystem::remove_all(folder_);
    }
    void Start(std::vector<ServedController> controllers) {
        server_ = std::make_unique<InProcessServer>(folder_, std::move(controllers));
        ASSERT_TRUE(server_->Ok()) << server_->Error();
        bridge_ = std::make_unique<SimBridge>(Address());
    }
    // Where the clients of this case reach the server.
    std::string Address() const { return GetParam() == Transport::Tcp ? server_->TcpAddress() : server_->Socket(); }
    void StartOne() { Start({{"a", QuickProfile("6810")}}); }

    HidHandle OpenFirst() {
        const std::string path = FindKnownCollection3(*bridge_);
        return path.empty() ? nullptr : OpenPath(*bridge_, path);
    }
    ControlResult Control(Op op, const std::string& name, std::vector<std::int32_t> args = {}) {
        return SendControl(Address(), op, std::move(args), name);
    }
    // Waits until the controller is enumerated again and opens it.
    HidHandle ReopenWhenBack() {
        HidHandle h = nullptr;
        EXPECT_TRUE(WaitUntil([&] { return (h = OpenFirst()) != nullptr; }))
            << "awaited the controller enumerated and opened again";
        return h;
    }

    std::filesystem::path folder_;
    std::unique_ptr<InProcessServer> server_;
    std::unique_ptr<SimBridge> bridge_;
};

// Collects the removal listener's calls.
struct Removals {
    std::mutex mutex;
    std::vector<HidHandle> handles;
    device::RemovalListener Listener() {
        return [this](HidHandle h) {
            std::lock_guard lock(mutex);
            handles.push_back(h);
        };
    }
    std::size_t Count() {
        std::lock_guard lock(mutex);
        return handles.size();
    }
    bool Has(HidHandle h) {
        std::lock_guard lock(mutex);
        return std::find(handles.begin(), handles.end(), h) != handles.end();
    }
};

TEST(SimBridgeNoServer, FindsNothingAndOpensNothing) {
    SimBridge bridge("/tmp/ovsim-test-no-such-socket");
    PathPick pick;
    EXPECT_EQ(bridge.EnumerateKnownHidDevicesEx(&pick, &PathPick::Known), 0);
    EXPECT_EQ(bridge.EnumerateHidDevices(0x04E7, 0x006A, &pick, &PathPick::Listed), 0);
    EXPECT_EQ(pick.offered, 0);
    EXPECT_EQ(OpenPath(bridge, "ovsim/a/hid#vid_04e7&pid_006a&col03"), nullptr);
    char text[device::kDevTextBufferSize] = "untouched";
    EXPECT_EQ(bridge.GetDevModelName(reinterpret_cast<HidHandle>(std::uintptr_t{1}), text), 0);
    EXPECT_STREQ(text, "untouched");
}

TEST_P(SimBridgeTest, KnownAndListedEnumerationsOfferCollectionsUntilOneIsTaken) {
    sim::SimProfile hidden = QuickProfile("8620");
    hidden.known = false;
    Start({{"a", QuickProfile("6810")}, {"b", hidden}});

    PathPick known;
    EXPECT_EQ(bridge_->EnumerateKnownHidDevicesEx(&known, &PathPick::Known), 3);  // col01, col02 passed, col03 taken
    EXPECT_NE(known.path.find("ovsim/a/"), std::string::npos);
    EXPECT_NE(known.path.find("&col03"), std::string::npos);

    // The controller left out of the known list is found only by its ids.
    PathPick listed;
    EXPECT_EQ(bridge_->EnumerateHidDevices(hidden.vendorId, hidden.productId, &listed, &PathPick::Listed), 3);
    EXPECT_NE(listed.path.find("ovsim/b/"), std::string::npos);
    PathPick none;
    EXPECT_EQ(bridge_->EnumerateHidDevices(0x1234, 0x5678, &none, &PathPick::Listed), 0);

    struct Count {
        static int Pass(void* c, const char*, const char*, std::uint32_t, std::uint32_t) {
            ++*static_cast<int*>(c);
            return 0;
        }
    };
    int seen = 0;
    EXPECT_EQ(bridge_->EnumerateKnownHidDevices(&seen, &Count::Pass), 6);  // every collection of "a" only
    EXPECT_EQ(seen, 6);
}

TEST_P(SimBridgeTest, OpenControllerReportsItsIdentity) {
    StartOne();
    HidHandle h = OpenFirst();
    ASSERT_NE(h, nullptr);
    device::HidDeviceRecord record;
    EXPECT_EQ(bridge_->GetDevType(h, record), kType6810App);
    char model[device::kDevTextBufferSize] = {};
    char version[device::kDevTextBufferSize] = {};
    ASSERT_NE(bridge_->GetDevModelName(h, model), 0);
    ASSERT_NE(bridge_->GetDevVersionName(h, version), 0);
    EXPECT_STREQ(model, "P6810-8350");
    EXPECT_STREQ(version, "5.12");
    std::uint8_t major = 0xEE, minor = 0xEE;
    EXPECT_NE(bridge_->DevIAPQueryVersion(h, &major, &minor), 0);
    EXPECT_NE(major, 0xEE);
    std::uint8_t verify[device::kVerifyFirmwareBytes] = {};
    EXPECT_NE(bridge_->DevVerifyFirmware(h, verify, sizeof verify), 0);
    // The firmware CRC of the factory image: the CRC of its code rows (every
    // row but the two identity rows) as a controller of the profile holds them.
    const sim::SimController factory(QuickProfile("6810"), [] { return std::uint64_t{0}; });
    std::vector<std::uint8_t> code;
    for (const auto& [row, bytes] : factory.Flash())
        if (sim::IdentityPartOf(bytes) == 0) code.insert(code.end(), bytes.begin(), bytes.end());
    ASSERT_FALSE(code.empty());
    EXPECT_EQ(verify[12] << 8 | verify[13], sim::Crc16Ccitt(code));
    EXPECT_EQ(bridge_->CloseHIDDevice(h), 1);
    EXPECT_EQ(bridge_->CloseHIDDevice(h), 0);
    EXPECT_EQ(bridge_->GetDevType(h, record), 0);
}

// Absent far longer than any run of the test, so it is seen absent however
// busy the machine; plugged back, it boots from flash into its loader. (The
// return by itself after the absence is the download test's below.)
TEST_P(SimBridgeTest, InvalidateAndResetGoesAbsentThenComesBackInLoader) {
    Start({{"a", QuickProfile("6810", 60 * 60 * 1000)}});
    Removals removals;
    bridge_->SetRemovalListener(removals.Listener());
    HidHandle h = OpenFirst();
    ASSERT_NE(h, nullptr);
    ASSERT_NE(bridge_->DevIAPInvalidAppInfo(h), 0);
    ASSERT_NE(bridge_->DevMCUReset(h), 0);

    // The server closes the handle's connection: the listener hears of it and
    // every later call on the handle fails.
    ASSERT_TRUE(WaitUntil([&] { return removals.Count() == 1; })) << "awaited the removal of the reset controller's handle";
    EXPECT_TRUE(removals.Has(h));
    device::HidDeviceRecord record;
    EXPECT_EQ(bridge_->GetDevType(h, record), 0);
    EXPECT_EQ(bridge_->DevIAPQuerySupport(h), 0);
    // Absent: nothing to enumerate.
    EXPECT_TRUE(FindKnownCollection3(*bridge_).empty());

    ASSERT_EQ(Control(Op::ControlPlug, "a").reply.status, Status::Ok);
    HidHandle loader = ReopenWhenBack();
    ASSERT_NE(loader, nullptr);
    EXPECT_EQ(bridge_->GetDevType(loader, record), kType6810Loader);
    EXPECT_NE(bridge_->DevIAPQueryLoaderReady(loader), 0);
    EXPECT_EQ(bridge_->CloseHIDDevice(h), 1);
    EXPECT_EQ(removals.Count(), 1u);  // closing a handle ourselves is no removal
}

TEST_P(SimBridgeTest, DownloadThenResetComesBackWithTheImagesIdentity) {
    StartOne();
    HidHandle h = OpenFirst();
    ASSERT_NE(h, nullptr);
    ASSERT_NE(bridge_->DevIAPInvalidAppInfo(h), 0);
    ASSERT_NE(bridge_->DevMCUReset(h), 0);
    bridge_->CloseHIDDevice(h);
    h = ReopenWhenBack();
    ASSERT_NE(h, nullptr);

    sim::FirmwareIdentity identity;
    identity.typeCode = kType6810App;
    identity.model = "P6810-8350";
    identity.version = "6.01";
    identity.firmwareCrc = 0x1357;
    identity.parameterVersion = 0x0104;
    const auto image = BuildImage(identity, 40);
    ASSERT_NE(bridge_->DevIAPEraseFlash(h), 0);
    // A record whose checksum does not match its data is refused.
    EXPECT_EQ(bridge_->DevIAPWriteBlock(h, 0, 0, 32, static_cast<std::uint8_t>(image[0].checksum + 1),
                                        image[0].data.data()),
              0);
    for (const auto& row : image)
        ASSERT_NE(bridge_->DevIAPWriteBlock(h, row.page, row.block, 32, row.checksum, row.data.data()), 0);
    const auto rows = static_cast<std::uint16_t>(image.size());
    EXPECT_EQ(bridge_->DevIAPCheckBinaryCRC(h, rows, static_cast<std::uint16_t>(ImageCrc(image) ^ 1)), 0);
    ASSERT_NE(bridge_->DevIAPCheckBinaryCRC(h, rows, ImageCrc(image)), 0);
    ASSERT_NE(bridge_->DevMCUReset(h), 0);
    bridge_->CloseHIDDevice(h);

    h = ReopenWhenBack();
    ASSERT_NE(h, nullptr);
    device::HidDeviceRecord record;
    EXPECT_EQ(bridge_->GetDevType(h, record), kType6810App);
    char version[device::kDevTextBufferSize] = {};
    ASSERT_NE(bridge_->GetDevVersionName(h, version), 0);
    EXPECT_STREQ(version, "6.01");
}

TEST_P(SimBridgeTest, UnplugKillsEveryHandleOfTwoClientsUntilPlug) {
    StartOne();
    SimBridge other(Address());  // a second process holding the same controller
    Removals mine, theirs;
    bridge_->SetRemovalListener(mine.Listener());
    other.SetRemovalListener(theirs.Listener());
    HidHandle h1 = OpenFirst();
    HidHandle h2 = OpenPath(other, FindKnownCollection3(other));
    ASSERT_NE(h1, nullptr);
    ASSERT_NE(h2, nullptr);
    device::HidDeviceRecord record;
    EXPECT_EQ(bridge_->GetDevType(h1, record), kType6810App);
    EXPECT_EQ(other.GetDevType(h2, record), kType6810App);
    // One client's call does not disturb the other's handle.
    EXPECT_EQ(bridge_->CloseHIDDevice(h1), 1);
    EXPECT_EQ(other.GetDevType(h2, record), kType6810App);
    h1 = OpenFirst();
    ASSERT_NE(h1, nullptr);

    ASSERT_EQ(Control(Op::ControlUnplug, "a").reply.status, Status::Ok);
    ASSERT_TRUE(WaitUntil([&] { return mine.Count() == 1 && theirs.Count() == 1; }))
        << "awaited one removal in each client after the unplug";
    EXPECT_TRUE(mine.Has(h1));
    EXPECT_TRUE(theirs.Has(h2));
    EXPECT_EQ(bridge_->GetDevType(h1, record), 0);
    EXPECT_EQ(other.GetDevType(h2, record), 0);
    EXPECT_TRUE(FindKnownCollection3(*bridge_).empty());

    ASSERT_EQ(Control(Op::ControlPlug, "a").reply.status, Status::Ok);
    HidHandle back = ReopenWhenBack();
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(bridge_->GetDevType(back, record), kType6810App);
    EXPECT_EQ(bridge_->GetDevType(h1, record), 0);  // an old handle stays dead
}

struct ReportSink {
    std::mutex mutex;
    std::vector<std::vector<std::uint8_t>> reports;
    std::set<std::thread::id> threads;
    static void Handle(void* context, std::uintptr_t, const std::uint8_t* report, std::size_t length) {
        auto* self = static_cast<ReportSink*>(context);
        std::lock_guard lock(self->mutex);
        self->reports.emplace_back(report, report + length);
        self->threads.insert(std::this_thread::get_id());
    }
};

TEST_P(SimBridgeTest, RawDataReportsReachMatchingHandlersOnTheReaderThread) {
    StartOne();
    HidHandle h = OpenFirst();
    ASSERT_NE(h, nullptr);
    ReportSink raw, rows;
    const auto rawRegistration = bridge_->RegisterReportHandler(h, 0x3F, 0x53, &raw, &ReportSink::Handle);
    const auto rowRegistration = bridge_->RegisterReportHandler(h, 0x4A, 0xFF, &rows, &ReportSink::Handle);
    ASSERT_NE(rawRegistration, 0u);
    ASSERT_NE(rowRegistration, 0u);
    ASSERT_NE(bridge_->KV8350SetWorkingMode(h, 0x8004), 0);
    ASSERT_NE(bridge_->KV8350RequestRawData(h, 2), 0);

    // Reports travel before the reply, so the frame is complete when the
    // call returns.
    {
        std::lock_guard lock(raw.mutex);
        ASSERT_FALSE(raw.reports.empty());
        for (const auto& r : raw.reports) {
            ASSERT_EQ(r.size(), device::kHidReportBytes);
            EXPECT_EQ(r[2], 0x3F);
            EXPECT_EQ(r[3], 0x53);
        }
        EXPECT_EQ(raw.reports.back()[4], 0x82);  // end of frame
        EXPECT_EQ(raw.threads.size(), 1u);
        EXPECT_EQ(raw.threads.count(std::this_thread::get_id()), 0u);
    }
    {
        std::lock_guard lock(rows.mutex);
        EXPECT_TRUE(rows.reports.empty());
    }

    // Unregistered: the next frame goes nowhere.
    EXPECT_EQ(bridge_->UnregisterReportHandler(h, rawRegistration), 1);
    EXPECT_EQ(bridge_->UnregisterReportHandler(h, rawRegistration), 0);
    std::size_t before;
    {
        std::lock_guard lock(raw.mutex);
        before = raw.reports.size();
    }
    ASSERT_NE(bridge_->KV8350RequestRawData(h, 2), 0);
    std::lock_guard lock(raw.mutex);
    EXPECT_EQ(raw.reports.size(), before);
}

// A handler held in its first call until the test lets it go, and what it
// saw. The test marks the context freed the moment the unregistration
// returns, as the uniformity tool frees its collector then; the handler must
// never find it freed while it runs.
struct HeldHandler {
    std::mutex mutex;
    std::condition_variable changed;
    bool entered = false;
    bool released = false;
    bool running = false;
    bool contextFreed = false;
    bool heldTooLong = false;
    int callsOnFreedContext = 0;

    static void Handle(void* context, std::uintptr_t, const std::uint8_t*, std::size_t) {
        auto* self = static_cast<HeldHandler*>(context);
        std::unique_lock lock(self->mutex);
        if (self->contextFreed) {
            ++self->callsOnFreedContext;
            return;
        }
        self->running = true;
        const bool first = !self->entered;
        self->entered = true;
        self->changed.notify_all();
        // Bounded, so a test that never lets go still ends (and says so).
        if (first && !self->changed.wait_for(lock, std::chrono::seconds(10), [&] { return self->released; }))
            self->heldTooLong = true;
        if (self->contextFreed) ++self->callsOnFreedContext;
        self->running = false;
    }
    void Release() {
        std::lock_guard lock(mutex);
        released = true;
        changed.notify_all();
    }
    bool Entered() {
        std::lock_guard lock(mutex);
        return entered;
    }
};

// The scheduler's state of one thread of this process: 'S' while it sleeps
// (in a wait on a condition or a lock), 'R' while it runs; '?' when it has
// ended.
char ThreadState(pid_t thread) {
    std::ifstream in("/proc/self/task/" + std::to_string(thread) + "/stat");
    const std::string stat{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    const auto nameEnd = stat.rfind(')');
    return nameEnd == std::string::npos || nameEnd + 2 >= stat.size() ? '?' : stat[nameEnd + 2];
}

// The unregistration runs on a thread of its own while the handler is held.
// A correct one has to wait for the handler, so its thread falls asleep in
// the call (nothing else holds a lock it takes: the reader thread is in the
// handler and the request waits for its reply); one that does not wait
// returns. The test lets the handler go only once it has seen one or the
// other, so a return while the handler still runs is always caught.
TEST_P(SimBridgeTest, UnregisterWaitsForTheHandlerCallInProgress) {
    StartOne();
    HidHandle h = OpenFirst();
    ASSERT_NE(h, nullptr);
    HeldHandler held;
    const auto registration = bridge_->RegisterReportHandler(h, 0x3F, 0x53, &held, &HeldHandler::Handle);
    ASSERT_NE(registration, 0u);
    ASSERT_NE(bridge_->KV8350SetWorkingMode(h, 0x8004), 0);
    // The frame's reports arrive while this call waits for its reply.
    std::thread request([&] { bridge_->KV8350RequestRawData(h, 2); });
    if (!WaitUntil([&] { return held.Entered(); })) {
        ADD_FAILURE() << "awaited the handler's first call";
        held.Release();
        request.join();
        return;
    }

    std::atomic<pid_t> unregisteringThread{0};
    std::atomic<bool> returned{false};
    int result = -1;
    bool runningAtReturn = false;
    std::thread unregistering([&] {
        unregisteringThread = ::gettid();
        result = bridge_->UnregisterReportHandler(h, registration);
        std::lock_guard lock(held.mutex);
        held.contextFreed = true;
        runningAtReturn = held.running;
        returned = true;
    });
    EXPECT_TRUE(WaitUntil([&] {
        return returned || (unregisteringThread != 0 && ThreadState(unregisteringThread) == 'S');
    })) << "awaited the unregistering thread asleep in its call or back from it";
    held.Release();
    EXPECT_TRUE(WaitUntil([&] { return returned.load(); }))
        << "awaited the unregistration's return once the handler was let go";
    unregistering.join();
    request.join();

    EXPECT_EQ(result, 1);
    EXPECT_FALSE(runningAtReturn) << "unregistered while its handler still ran";
    EXPECT_EQ(held.callsOnFreedContext, 0) << "the handler ran on with a freed context";
    EXPECT_FALSE(held.heldTooLong) << "awaited the test's release of the handler for 10 s";
}

// A handler may unregister itself from its own call without waiting for itself.
struct SelfUnregistering {
    SimBridge* bridge = nullptr;
    HidHandle handle = nullptr;
    device::ReportRegistration registration = 0;
    std::atomic<int> calls{0};
    std::atomic<int> unregistered{-1};
    static void Handle(void* context, std::uintptr_t, const std::uint8_t*, std::size_t) {
        auto* self = static_cast<SelfUnregistering*>(context);
        ++self->calls;
        self->unregistered = self->bridge->UnregisterReportHandler(self->handle, self->registration);
    }
};

TEST_P(SimBridgeTest, HandlerThatUnregistersItselfGetsNoFurtherReports) {
    StartOne();
    HidHandle h = OpenFirst();
    ASSERT_NE(h, nullptr);
    SelfUnregistering self{bridge_.get(), h};
    ReportSink other;
    self.registration = bridge_->RegisterReportHandler(h, 0x3F, 0x53, &self, &SelfUnregistering::Handle);
    ASSERT_NE(self.registration, 0u);
    ASSERT_NE(bridge_->RegisterReportHandler(h, 0x3F, 0x53, &other, &ReportSink::Handle), 0u);
    ASSERT_NE(bridge_->KV8350SetWorkingMode(h, 0x8004), 0);
    ASSERT_NE(bridge_->KV8350RequestRawData(h, 2), 0);
    EXPECT_EQ(self.calls, 1);
    EXPECT_EQ(self.unregistered, 1);
    std::lock_guard lock(other.mutex);
    EXPECT_GT(other.reports.size(), 1u) << "the other handler keeps receiving";
}

TEST_P(SimBridgeTest, InjectedFaultsFailCallsAndVanishTheController) {
    StartOne();
    Removals removals;
    bridge_->SetRemovalListener(removals.Listener());
    HidHandle h = OpenFirst();
    ASSERT_NE(h, nullptr);
    char text[device::kDevTextBufferSize];
    FaultRequest next{FaultKindCode::FailNext, static_cast<std::uint16_t>(Op::GetDevModelName), 2, kNeverReturns};
    ASSERT_EQ(Control(Op::ControlFault, "a", FaultArgs(next)).reply.status, Status::Ok);
    EXPECT_EQ(bridge_->GetDevModelName(h, text), 0);
    EXPECT_EQ(bridge_->GetDevModelName(h, text), 0);
    EXPECT_NE(bridge_->GetDevModelName(h, text), 0);

    FaultRequest vanish{FaultKindCode::VanishAt, static_cast<std::uint16_t>(Op::DevIAPQuerySupport), 2, kNeverReturns};
    ASSERT_EQ(Control(Op::ControlFault, "a", FaultArgs(vanish)).reply.status, Status::Ok);
    EXPECT_NE(bridge_->DevIAPQuerySupport(h), 0);
    EXPECT_EQ(bridge_->DevIAPQuerySupport(h), 0);
    ASSERT_TRUE(WaitUntil([&] { return removals.Has(h); })) << "awaited the removal of the vanished controller's handle";
    EXPECT_TRUE(FindKnownCollection3(*bridge_).empty());

    // Faults and controls naming what does not exist are refused.
    EXPECT_EQ(Control(Op::ControlFault, "nobody", FaultArgs(next)).reply.status, Status::NoSuchDevice);
    EXPECT_EQ(Control(Op::ControlFault, "a", {99, 0, 0, -1}).reply.status, Status::BadArgument);
    FaultRequest enumeration{FaultKindCode::FailAlways, static_cast<std::uint16_t>(Op::EnumerateHidDevices), 0,
                             kNeverReturns};
    EXPECT_EQ(Control(Op::ControlFault, "a", FaultArgs(enumeration)).reply.status, Status::BadArgument);
    EXPECT_EQ(Control(Op::ControlReset, "nobody").reply.status, Status::NoSuchDevice);
}

// Bytes written to the server as they stand, past the checks a client's
// channel makes: whole packets on the Unix socket, frames on the stream
// (framed here, so that a frame may announce any length).
class RawConnection {
public:
    explicit RawConnection(const InProcessServer& server, Transport transport) {
        if (transport == Transport::Tcp) {
            tcp_ = TcpSocket::Connect(*TcpEndpointOf(server.TcpAddress()));
        } else {
            packet_ = SeqPacket::Connect(server.Socket());
        }
    }
    bool Valid() const { return tcp_.Valid() || packet_.Valid(); }
    bool IsStream() const { return tcp_.Valid(); }

    // A frame that announces `length` and carries `message` (the stream only).
    bool SendFrame(std::uint32_t length, const std::vector<std::uint8_t>& message) {
        std::vector<std::uint8_t> bytes(kFrameHeaderBytes);
        platform::PutU32(bytes, 0, length);
        bytes.insert(bytes.end(), message.begin(), message.end());
        return tcp_.SendAll(bytes, true) == TcpSocket::SendResult::Sent;
    }
    bool Send(const std::vector<std::uint8_t>& message) {
        if (!IsStream()) return packet_.Send(message);
        return SendFrame(static_cast<std::uint32_t>(message.size()), message);
    }
    bool Receive(std::vector<std::uint8_t>& message) {
        if (!IsStream()) return packet_.Receive(message) == SeqPacket::RecvStatus::Message;
        std::vector<std::uint8_t> chunk(4096);
        while (reader_.Next(message) != FrameReader::Result::Message) {
            const long n = tcp_.ReceiveSome(chunk, true);
            if (n <= 0) return false;
            reader_.Feed(std::span(chunk).first(static_cast<std::size_t>(n)));
        }
        return true;
    }

private:
    SeqPacket packet_;
    TcpSocket tcp_;
    FrameReader reader_;
};

TEST_P(SimBridgeTest, ServerRefusesBadRequestsAndKeepsServing) {
    StartOne();
    RawConnection raw(*server_, GetParam());
    ASSERT_TRUE(raw.Valid());
    auto status = [&] {
        std::vector<std::uint8_t> answer;
        EXPECT_TRUE(raw.Receive(answer));
        auto reply = DecodeReply(answer);
        return reply ? reply->status : Status::Ok;
    };
    auto ask = [&](const std::vector<std::uint8_t>& message) {
        EXPECT_TRUE(raw.Send(message));
        return status();
    };
    if (raw.IsStream()) {
        // Frames no client sends: refused whole, and the stream stays in step.
        ASSERT_TRUE(raw.SendFrame(0, {}));
        EXPECT_EQ(status(), Status::Malformed);
        ASSERT_TRUE(raw.SendFrame(kMaxMessageBytes + 1, std::vector<std::uint8_t>(kMaxMessageBytes + 1, 0x01)));
        EXPECT_EQ(status(), Status::Malformed);
    }
    EXPECT_EQ(ask({0x01, 0x47}), Status::Malformed);
    EXPECT_EQ(ask({0x01, 0xEE, 0xEE, 0x00, 0x00, 0x00}), Status::UnknownOp);
    EXPECT_EQ(ask({0x02, 0x03, 0x00, 0x00}), Status::Malformed);
    EXPECT_EQ(ask(std::vector<std::uint8_t>(kMaxMessageBytes + 100, 0x01)), Status::Malformed);
    EXPECT_EQ(ask(EncodeRequest({Op::GetDevType, {}, {}})), Status::NotOpen);
    EXPECT_EQ(ask(EncodeRequest({Op::OpenHIDDevice, {}, {'n', 'o'}})), Status::NoSuchDevice);
    // The same connection still works after all of that.
    const std::string path = FindKnownCollection3(*bridge_);
    EXPECT_EQ(ask(EncodeRequest({Op::OpenHIDDevice, {}, {path.begin(), path.end()}})), Status::Ok);
    EXPECT_EQ(ask(EncodeRequest({Op::OpenHIDDevice, {}, {path.begin(), path.end()}})), Status::BadArgument);
    EXPECT_EQ(ask(EncodeRequest({Op::DevIAPWriteBlock, {0, 0, 32, 0}, {1, 2, 3}})), Status::BadArgument);
    EXPECT_EQ(ask(EncodeRequest({Op::KV8350ReadSection, {1, 0, -4}, {}})), Status::BadArgument);
    EXPECT_EQ(ask(EncodeRequest({Op::GetDevType, {}, {}})), Status::Ok);
}

TEST_P(SimBridgeTest, ShowAndListDescribeTheControllers) {
    Start({{"a", QuickProfile("6810")}, {"b", QuickProfile("4500")}});
    ASSERT_EQ(Control(Op::ControlUnplug, "b").reply.status, Status::Ok);
    auto list = SendControl(Address(), Op::ControlList);
    ASSERT_TRUE(list.reached);
    auto entries = DecodeControllerList(list.reply.data);
    ASSERT_TRUE(entries.has_value());
    ASSERT_EQ(entries->size(), 2u);
    EXPECT_EQ((*entries)[0].name, "a");
    EXPECT_TRUE((*entries)[0].present);
    EXPECT_EQ((*entries)[1].name, "b");
    EXPECT_FALSE((*entries)[1].plugged);
    EXPECT_FALSE((*entries)[1].present);

    std::string error;
    auto text = FetchShowText(Address(), "a", &error);
    ASSERT_TRUE(text.has_value()) << error;
    EXPECT_NE(text->find("controller a (profile 6810"), std::string::npos);
    EXPECT_NE(text->find("mode: application, type code 10"), std::string::npos);
    EXPECT_NE(text->find("section 1 (2048 bytes)"), std::string::npos);
    EXPECT_EQ(text->find("controller b"), std::string::npos);
    auto all = FetchShowText(Address(), "", &error);
    ASSERT_TRUE(all.has_value()) << error;
    EXPECT_NE(all->find("controller b"), std::string::npos);
    EXPECT_GT(all->size(), 60000u);  // more than the 60000 bytes one reply carries, put together whole
    EXPECT_EQ(all->rfind(*text, 0), 0u);
    EXPECT_FALSE(FetchShowText(Address(), "nobody", &error).has_value());
}

TEST_P(SimBridgeTest, MemoryAndBusStateSurviveARestart) {
    StartOne();
    HidHandle h = OpenFirst();
    ASSERT_NE(h, nullptr);
    const std::uint8_t barcode[] = "LINE3-0042";
    ASSERT_NE(bridge_->DevSaveBarcodeInfo(h, barcode, sizeof barcode), 0);
    bridge_->CloseHIDDevice(h);
    bridge_.reset();
    server_->Stop();

    Start({{"a", QuickProfile("6810")}});
    h = OpenFirst();
    ASSERT_NE(h, nullptr);
    std::uint8_t back[device::kBarcodeBlockBytes] = {};
    ASSERT_NE(bridge_->DevGetBarcodeInfo(h, back, sizeof back), 0);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(back)), "LINE3-0042");

    // An unplugged controller is still unplugged after a restart.
    ASSERT_EQ(Control(Op::ControlUnplug, "a").reply.status, Status::Ok);
    bridge_.reset();
    server_->Stop();
    Start({{"a", QuickProfile("6810")}});
    EXPECT_TRUE(FindKnownCollection3(*bridge_).empty());
}

TEST_P(SimBridgeTest, StateOfAnotherFamilyIsNotOverwritten) {
    StartOne();
    server_->Stop();
    const auto file = folder_ / "state" / "a.state.json";
    const auto before = std::filesystem::file_size(file);
    InProcessServer wrong(folder_, {{"a", QuickProfile("8620")}});
    EXPECT_FALSE(wrong.Ok());
    EXPECT_NE(wrong.Error().find("a.state.json"), std::string::npos);
    EXPECT_EQ(std::filesystem::file_size(file), before);
}

INSTANTIATE_TEST_SUITE_P(Transports, SimBridgeTest, ::testing::Values(Transport::Unix, Transport::Tcp),
                         [](const ::testing::TestParamInfo<Transport>& info) {
                             return info.param == Transport::Tcp ? "Tcp" : "UnixSocket";
                         });

}  // namespace
}  // namespace overta::service

namespace overta::service {
namespace {

TEST(SimServerSocket, ASecondServerOnALiveSocketIsRefused) {
    const auto folder = testing::MakeTempFolder();
    {
        testing::InProcessServer first(folder, {{"a", testing::QuickProfile("6810")}});
        ASSERT_TRUE(first.Ok()) << first.Error();
        testing::InProcessServer second(folder, {{"a", testing::QuickProfile("6810")}});
        EXPECT_FALSE(second.Ok());
        EXPECT_NE(second.Error().find("already listening"), std::string::npos) << second.Error();
        device::SimBridge bridge(first.Socket());
        EXPECT_FALSE(testing::FindKnownCollection3(bridge).empty());
    }
    std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace overta::service
