/*
 * Runs a single-threaded poll loop that serves simulated controllers to clients over a Unix packet
 * socket and, optionally, a framed TCP stream. Each message is decoded into a request. Device
 * operations go to the controller the connection opened, and general and control operations act on
 * the controller list. Reports the model queues are pushed to every connection bound to that
 * controller. Changed controllers are saved through a BackgroundSaver, at once or after
 * options.saveDelay. Stop may be called from another thread: it sets an atomic flag and writes an
 * eventfd that wakes the poll. Create restores saved state, opens the listeners and writes each
 * controller's first state before Run is called.
 */
#include "sim/service/SimServer.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <list>
#include <optional>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include "platform/LittleEndian.h"
#include "sim/SimController.h"
#include "sim/service/BackgroundSaver.h"
#include "sim/service/DevicePattern.h"
#include "sim/service/Protocol.h"
#include "sim/service/SeqPacket.h"
#include "sim/service/ShowText.h"
#include "sim/service/StateFile.h"
#include "sim/service/StateStore.h"
#include "sim/service/StreamChannel.h"
#include "sim/service/posix/SeqPacketChannel.h"
#include "sim/service/posix/TcpListener.h"

namespace overta::service {
namespace {

using Clock = std::chrono::steady_clock;
using Bytes = std::vector<std::uint8_t>;

// A client that stops reading its replies must not stall every other one.
constexpr int kReplySendTimeoutMs = 2000;
// Show text travels in chunks that fit one reply.
constexpr std::size_t kShowChunkBytes = 60000;
// The wake-up event, the Unix listener and the TCP listener come before the
// connections in every poll.
constexpr std::size_t kListeningFds = 3;

// Steady-clock milliseconds are handed to each model as its clock, so time never jumps back when
// the wall clock is changed.
std::uint64_t MonotonicMs() {
    return static_cast<std::uint64_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now().time_since_epoch()).count());
}

struct Controller {
    std::string name;
    std::unique_ptr<sim::SimController> model;
    bool plugged = true;
    bool removed = false;
    // Set by the model's departure listener or by unplug and remove; CloseDeparted clears it after
    // marking the controller's connections dead.
    bool departed = false;                  // left the bus since the last sweep
    // The time of the first change not yet saved; empty when the saved state is current.
    std::optional<Clock::time_point> dirtySince;
};

struct Connection {
    std::unique_ptr<MessageChannel> socket;  // a Unix packet socket or a framed TCP stream
    int fd = -1;                             // what poll watches
    // Null until an open succeeds; a connection holds at most one open controller.
    Controller* controller = nullptr;       // bound by OpenHIDDevice
    // The model's session at open time; when the model's session later differs, the handle no
    // longer counts as alive.
    std::uint64_t session = 0;
    std::string showText;                   // the text a chunked show is reading
    bool dead = false;
};

Bytes TextBytes(std::span<const char> text) { return Bytes(text.begin(), text.end()); }

// Low byte first, so 0x1234 is sent as 34 12.
void PutWord(Bytes& out, std::uint16_t word) {
    out.push_back(static_cast<std::uint8_t>(word & 0xFF));
    out.push_back(static_cast<std::uint8_t>(word >> 8));
}

std::string DataText(const Bytes& data) { return std::string(data.begin(), data.end()); }

}  // namespace

// Controllers and connections live in std::list so the pointers held in Connection, in the poll
// order and in departure listeners stay valid as elements are added or removed elsewhere.
struct SimServer::Impl {
    ServerOptions options;
    SeqPacket listener;
    std::unique_ptr<TcpListener> tcpListener;  // with ServerOptions::tcp only
    StateStore store;
    std::unique_ptr<BackgroundSaver> saver;
    int wake = -1;
    std::atomic<bool> stopping{false};
    std::list<Controller> controllers;
    std::list<Connection> connections;
    LogSink log = nullptr;

    explicit Impl(ServerOptions o) : options(std::move(o)), store(options.stateFolder) {}
    ~Impl() {
        if (wake >= 0) ::close(wake);
    }

    void Log(const std::string& line) const {
        if (log != nullptr) log(line);
    }

    // ---- state folder ----

    // A state file: the model's own state plus what only the server knows.
    nlohmann::json StateOf(Controller& c) const {
        return EncodeStateFile({sim::ProfileToJson(c.model->Profile()), c.model->SaveState(), c.plugged, c.removed});
    }

    bool Restore(Controller& c, std::string* error) {
        auto text = store.Load(c.name);
        // Returning true with no file keeps the controller in its freshly built state.
        if (!text) return true;  // a controller seen for the first time
        auto fail = [&](const std::string& why) {
            *error = "state file " + store.FileOf(c.name).string() + ": " + why +
                     " (move it away to start this controller afresh)";
            return false;
        };
        const auto file = ParseStateFile(*text);
        if (!file) return fail("not a state file of this ovsim");
        if (!c.model->LoadState(file->controller)) return fail("holds another family's controller");
        c.plugged = file->plugged;
        c.removed = file->removed;
        // The saved plug state is applied to the model, not just to the flag.
        if (!c.plugged) c.model->Unplug();
        // No connection can be bound yet, so any departure recorded while restoring has nothing to
        // close.
        c.departed = false;
        return true;
    }

    // The state is taken here, on the loop thread; the saver writes it. With
    // `wait` the call returns only once it is on disk.
    void Save(Controller& c, bool wait) {
        saver->Submit(c.name, StateOf(c));
        // Clearing the mark here means a controller saved with Persist::Now is not saved again by
        // SaveDue.
        c.dirtySince.reset();
        if (wait) saver->Flush();
    }

    void MarkDirty(Controller& c) {
        // Only the first change starts the delay, so steady traffic still saves at most one
        // saveDelay after it began.
        if (!c.dirtySince) c.dirtySince = Clock::now();
    }

    void SaveDue() {
        const auto now = Clock::now();
        for (auto& c : controllers)
            if (c.dirtySince && now - *c.dirtySince >= options.saveDelay) Save(c, false);
    }

    int PollTimeoutMs() const {
        std::optional<Clock::time_point> next;
        for (const auto& c : controllers)
            if (c.dirtySince) {
                auto due = *c.dirtySince + options.saveDelay;
                if (!next || due < *next) next = due;
            }
        if (!next) return -1;
        auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(*next - Clock::now()).count();
        // The extra millisecond offsets duration_cast rounding down, so poll wakes just after the
        // save is due: 300 ms into a 1000 ms delay gives 700 + 1 = 701. A negative value means no
        // save is pending and poll waits without limit; the result stays between 0 and 60000.
        return static_cast<int>(std::clamp<long long>(ms + 1, 0, 60000));
    }

    // ---- presence ----

    bool Visible(Controller& c) { return c.plugged && !c.removed && c.model->Present(); }

    // Session compares the session recorded at open, so a handle opened before a change of session
    // is no longer alive.
    bool Alive(const Connection& conn) {
        Controller* c = conn.controller;
        return c != nullptr && !c->removed && c->plugged && c->model->Session() == conn.session &&
               c->model->Present();
    }

    // Handles of a controller that left the bus die with it.
    void CloseDeparted() {
        // First pass: every connection bound to a controller that departed is marked dead, and the
        // departure flag is consumed.
        for (auto& c : controllers) {
            if (!c.departed) continue;
            c.departed = false;
            for (auto& conn : connections)
                if (conn.controller == &c) conn.dead = true;
        }
        // Second pass: catches connections whose controller stopped counting as alive without a
        // departure flag being set.
        for (auto& conn : connections)
            if (!conn.dead && conn.controller != nullptr && !Alive(conn)) conn.dead = true;
    }

    Controller* Find(std::string_view name) {
        for (auto& c : controllers)
            if (c.name == name) return &c;
        return nullptr;
    }

    // ---- requests ----

    void SendReply(Connection& conn, const Reply& reply) {
        const Bytes bytes = EncodeReply(reply);
        // An empty encoding or a failed send, including one that hits the send time-out, drops the
        // connection.
        if (bytes.empty() || !conn.socket->Send(bytes)) conn.dead = true;
    }

    // Reports go to every live connection bound to the controller.
    void PushReports(Controller& c) {
        auto reports = c.model->TakeReports();
        if (reports.empty()) return;
        for (const auto& r : reports) {
            const Bytes bytes = EncodeReport(r);
            for (auto& conn : connections)
                if (conn.controller == &c && !conn.dead) conn.socket->Send(bytes, false);
        }
    }

    void Handle(Connection& conn, const Bytes& message) {
        auto request = DecodeRequest(message);
        if (!request) {
            Reply reply;
            reply.status = Status::Malformed;
            // For a request that fails to decode, the reply still names the op when the message is
            // long enough to hold its code: the kind byte comes first and the 16-bit code sits at
            // offset 1.
            if (message.size() >= 3 && KindOf(message) == MessageKind::Request) {
                const std::uint16_t code = platform::GetU16(message, 1);
                reply.op = static_cast<Op>(code);
                // A code missing from the op table turns Malformed into UnknownOp.
                if (FindOp(code) == nullptr) reply.status = Status::UnknownOp;
            }
            SendReply(conn, reply);
            return;
        }
        const OpSpec* spec = FindOp(static_cast<std::uint16_t>(request->op));
        if (spec->needsOpenDevice) {
            HandleDeviceOp(conn, *spec, *request);
        } else {
            HandleGeneral(conn, *spec, *request);
        }
    }

    void HandleDeviceOp(Connection& conn, const OpSpec& spec, const Request& request) {
        // The reply starts as Ok with result 0 and no data.
        Reply reply{request.op, Status::Ok, 0, {}};
        if (conn.controller == nullptr) {
            reply.status = Status::NotOpen;
            SendReply(conn, reply);
            return;
        }
        if (!Alive(conn)) {
            reply.status = Status::DeviceGone;
            SendReply(conn, reply);
            // A gone device ends the connection after the reply; the client has to open the device
            // again.
            conn.dead = true;
            return;
        }
        Controller& c = *conn.controller;
        reply.status = CallModel(*c.model, request, reply);
        // Reports the call produced are sent before the reply on the same socket, so the client
        // receives them first.
        PushReports(c);
        // Persisting before replying means that with Persist::Now the state is on disk before the
        // client sees the result.
        Persist(c, spec.persist);
        SendReply(conn, reply);
    }

    void Persist(Controller& c, service::Persist persist) {
        // A controller that departed during the call is saved at once whatever its op asks for.
        if (persist == Persist::Now || c.departed) {
            Save(c, true);
        } else if (persist == Persist::Later) {
            MarkDirty(c);
        }
    }

    // One device operation on the model; fills the result and output data.
    static Status CallModel(sim::SimController& m, const Request& rq, Reply& out) {
        const auto& a = rq.args;
        const auto& data = rq.data;
        // Sizes must lie in 0..kMaxData; a negative value or a larger one becomes BadArgument
        // before any buffer is allocated.
        auto size = [&](std::size_t i) -> std::optional<std::size_t> {
            if (a[i] < 0 || static_cast<std::size_t>(a[i]) > kMaxData) return std::nullopt;
            return static_cast<std::size_t>(a[i]);
        };
        // Arguments are truncated to the width the model takes: 0x1234 becomes 0x34 as u8.
        auto u8 = [&](std::size_t i) { return static_cast<std::uint8_t>(a[i]); };
        auto u16 = [&](std::size_t i) { return static_cast<std::uint16_t>(a[i]); };
        int& r = out.result;
        switch (rq.op) {
            case Op::GetDevType: r = m.GetDevType(); break;
            case Op::GetDevModelName:
            case Op::GetDevTypeName:
            case Op::GetDevVersionName: {
                auto n = size(0);
                if (!n) return Status::BadArgument;
                // The buffer has the caller's size, and all of it, terminator bytes included, goes
                // back as data.
                std::vector<char> buf(*n, '\0');
                r = rq.op == Op::GetDevModelName  ? m.GetDevModelName(buf)
                    : rq.op == Op::GetDevTypeName ? m.GetDevTypeName(buf)
                                                  : m.GetDevVersionName(buf);
                out.data = TextBytes(buf);
                break;
            }
            case Op::GetDevModelNameEx: {
                auto n = size(0);
                if (!n) return Status::BadArgument;
                std::vector<char> buf(*n, '\0');
                r = m.GetDevModelNameEx(buf, a[1]);
                out.data = TextBytes(buf);
                break;
            }
            case Op::GetDevString: {
                auto n = size(1);
                if (!n) return Status::BadArgument;
                std::vector<char> buf(*n, '\0');
                r = m.GetDevString(a[0], buf);
                out.data = TextBytes(buf);
                break;
            }
            case Op::GetDevInterfaceInfo:
            case Op::DevVerifyFirmware:
            case Op::DevGetBarcodeInfo: {
                auto n = size(0);
                if (!n) return Status::BadArgument;
                Bytes buf(*n, 0);
                r = rq.op == Op::GetDevInterfaceInfo ? m.GetDevInterfaceInfo(buf)
                    : rq.op == Op::DevVerifyFirmware ? m.DevVerifyFirmware(buf)
                                                     : m.DevGetBarcodeInfo(buf);
                out.data = std::move(buf);
                break;
            }
            case Op::GetDevFirmwareInfo: {
                std::array<std::uint8_t, sim::kFirmwareInfoSize> info{};
                r = m.GetDevFirmwareInfo(info);
                out.data.assign(info.begin(), info.end());
                break;
            }
            case Op::SetDevModeFlag:
                r = m.SetDevModeFlag(u8(0));
                // The flag the model received is echoed back as one data byte.
                out.data = {u8(0)};
                break;
            case Op::DevIAPQuerySupport: r = m.DevIAPQuerySupport(); break;
            case Op::DevIAPQueryVersion: {
                std::uint8_t major = 0, minor = 0;
                r = m.DevIAPQueryVersion(major, minor);
                out.data = {major, minor};
                break;
            }
            case Op::DevIAPQueryLoaderReady: r = m.DevIAPQueryLoaderReady(); break;
            case Op::DevIAPEraseFlash: r = m.DevIAPEraseFlash(); break;
            case Op::DevIAPInvalidAppInfo: r = m.DevIAPInvalidAppInfo(); break;
            case Op::DevMCUReset: r = m.DevMCUReset(); break;
            case Op::DevIAPSetLockKey:
                // The declared length in a[0] must match the data actually sent.
                if (a[0] < 0 || static_cast<std::size_t>(a[0]) != data.size()) return Status::BadArgument;
                r = m.DevIAPSetLockKey(DataText(data));
                break;
            case Op::DevIAPWriteBlock:
                // A flash row must arrive whole; any other length is refused before the model sees
                // it.
                if (data.size() != sim::kFlashRowSize) return Status::BadArgument;
                r = m.DevIAPWriteBlock(u8(0), u8(1), u8(2), u8(3),
                                       std::span<const std::uint8_t, sim::kFlashRowSize>(data.data(), data.size()));
                break;
            case Op::DevIAPCheckBinaryCRC: r = m.DevIAPCheckBinaryCRC(u16(0), u16(1)); break;
            case Op::DevIAPCheckBinaryCRCEx:
                r = m.DevIAPCheckBinaryCRCEx(static_cast<std::uint32_t>(a[0]), u16(1));
                break;
            case Op::SetDevReportMode: r = m.SetDevReportMode(u8(0)); break;
            case Op::ResetDevFirmware: r = m.ResetDevFirmware(); break;
            case Op::DevResetAutoCalibration: r = m.DevResetAutoCalibration(); break;
            case Op::DevResetDAC: r = m.DevResetDAC(); break;
            case Op::DevWriteUpdateRecord:
                if (data.size() != sim::kUpdateRecordSize) return Status::BadArgument;
                r = m.DevWriteUpdateRecord(std::span<const std::uint8_t, sim::kUpdateRecordSize>(data.data(), data.size()));
                break;
            case Op::DevSaveBarcodeInfo:
                if (a[0] < 0 || static_cast<std::size_t>(a[0]) != data.size()) return Status::BadArgument;
                r = m.DevSaveBarcodeInfo(data);
                break;
            case Op::DevReadParameter: {
                std::uint16_t word = 0;
                r = m.DevReadParameter(a[0], word);
                PutWord(out.data, word);
                break;
            }
            case Op::DevWriteParameter: r = m.DevWriteParameter(a[0], u16(1)); break;
            case Op::DevReadTableWord: {
                std::uint16_t word = 0;
                r = m.DevReadTableWord(a[0], a[1], word);
                PutWord(out.data, word);
                break;
            }
            case Op::DevWriteTableWord: r = m.DevWriteTableWord(a[0], a[1], u16(2)); break;
            case Op::KV8350SetWorkingMode: r = m.KV8350SetWorkingMode(u16(0)); break;
            case Op::KV8350ReadRegister: {
                auto n = size(2);
                if (!n) return Status::BadArgument;
                Bytes buf(*n, 0);
                r = m.KV8350ReadRegister(u8(0), u16(1), buf);
                out.data = std::move(buf);
                break;
            }
            case Op::KV8350WriteRegister:
                if (a[2] < 0 || static_cast<std::size_t>(a[2]) != data.size()) return Status::BadArgument;
                r = m.KV8350WriteRegister(u8(0), u16(1), data);
                break;
            case Op::KV8350ReadSection: {
                auto n = size(2);
                if (!n) return Status::BadArgument;
                Bytes buf(*n, 0);
                r = m.KV8350ReadSection(u8(0), u16(1), buf);
                // Only what was read travels back: the caller's buffer beyond
                // it keeps its own bytes, as with the library.
                buf.resize(static_cast<std::size_t>(std::clamp(r, 0, static_cast<int>(buf.size()))));
                out.data = std::move(buf);
                break;
            }
            case Op::KV8350WriteSection:
                if (a[2] < 0 || static_cast<std::size_t>(a[2]) != data.size()) return Status::BadArgument;
                r = m.KV8350WriteSection(u8(0), u16(1), data, a[3]);
                break;
            case Op::KV8350TriggerScan: r = m.KV8350TriggerScan(u8(0), u8(1)); break;
            case Op::KV8350SetFrequency: {
                std::uint8_t status = 0;
                r = m.KV8350SetFrequency(u8(0), status);
                out.data = {status};
                break;
            }
            case Op::KV8350SoftRestart: r = m.KV8350SoftRestart(u16(0)); break;
            case Op::KV8350RunCalibration4: r = m.KV8350RunCalibration4(a[0]); break;
            case Op::KV8350SelectFreqIndex: {
                auto n = size(1);
                if (!n) return Status::BadArgument;
                Bytes buf(*n, 0);
                r = m.KV8350SelectFreqIndex(buf, a[0]);
                out.data = std::move(buf);
                break;
            }
            case Op::KV8350RequestRawData: r = m.KV8350RequestRawData(a[0]); break;
            case Op::KV8350SetAutoFrequency: r = m.KV8350SetAutoFrequency(a[0]); break;
            default: return Status::UnknownOp;
        }
        return Status::Ok;
    }

    std::vector<DeviceEntry> Enumerate(const Request& rq) {
        std::vector<DeviceEntry> devices;
        for (auto& c : controllers) {
            // Only controllers that are plugged, not removed and present are listed.
            if (!Visible(c)) continue;
            // The generic enumeration filters on the vendor and product in args 0 and 1; the two
            // others list only profiles marked known.
            if (rq.op == Op::EnumerateHidDevices) {
                if (c.model->VendorId() != static_cast<std::uint16_t>(rq.args[0]) ||
                    c.model->ProductId() != static_cast<std::uint16_t>(rq.args[1]))
                    continue;
            } else if (!c.model->Known()) {
                continue;
            }
            // One entry per collection, so a controller with several collections appears several
            // times.
            for (const auto& col : c.model->Collections())
                devices.push_back({col.path, col.text, col.number1, col.number2, col.word1, col.word2});
        }
        return devices;
    }

    void HandleGeneral(Connection& conn, const OpSpec& spec, const Request& rq) {
        Reply reply{rq.op, Status::Ok, 0, {}};
        Controller* touched = nullptr;
        switch (rq.op) {
            case Op::EnumerateKnownHidDevices:
            case Op::EnumerateKnownHidDevicesEx:
            case Op::EnumerateHidDevices: {
                auto devices = Enumerate(rq);
                reply.result = static_cast<std::int32_t>(devices.size());
                reply.data = EncodeDeviceList(devices);
                // A list too long for one reply is refused with empty data rather than sent cut.
                if (reply.data.size() > kMaxData) reply = {rq.op, Status::BadArgument, 0, {}};
                break;
            }
            case Op::OpenHIDDevice: {
                if (conn.controller != nullptr) {
                    reply.status = Status::BadArgument;  // one handle per connection
                    break;
                }
                const std::string path = DataText(rq.data);
                Controller* found = nullptr;
                // Without a break, when several visible controllers share a path the last one in
                // the list wins.
                for (auto& c : controllers)
                    if (Visible(c))
                        for (const auto& col : c.model->Collections())
                            if (col.path == path) found = &c;
                if (found == nullptr) {
                    reply.status = Status::NoSuchDevice;
                    break;
                }
                reply.result = found->model->OpenHIDDevice();
                // The handle binds only when the model reports success and is still present after
                // the call, which may have made it vanish.
                if (reply.result != 0 && found->model->Present()) {
                    conn.controller = found;
                    conn.session = found->model->Session();
                }
                // The controller counts as touched even when the open fails, so its reports are
                // still pushed.
                touched = found;
                break;
            }
            case Op::ControlList: {
                std::vector<ControllerEntry> list;
                for (auto& c : controllers) {
                    auto cols = c.model->Collections();
                    list.push_back({c.name, c.plugged, c.removed, Visible(c), cols.empty() ? "" : cols[0].path});
                }
                reply.result = static_cast<std::int32_t>(list.size());
                reply.data = EncodeControllerList(list);
                break;
            }
            case Op::ControlUnplug:
            case Op::ControlPlug:
            case Op::ControlReset:
            case Op::ControlFault: {
                Controller* c = Find(DataText(rq.data));
                if (c == nullptr) {
                    reply.status = Status::NoSuchDevice;
                    break;
                }
                reply.status = Control(*c, rq);
                reply.result = reply.status == Status::Ok ? 1 : 0;
                touched = c;
                break;
            }
            case Op::ControlShow: {
                const std::string name = DataText(rq.data);
                // Offset 0 takes a fresh snapshot of the text; later offsets read from that
                // snapshot, so one show stays consistent while the controllers change. An empty
                // name shows every controller.
                if (rq.args[0] == 0) {
                    conn.showText.clear();
                    for (auto& c : controllers)
                        if (name.empty() || c.name == name)
                            conn.showText += ShowController(c.name, c.plugged, c.removed, Visible(c), *c.model);
                    if (conn.showText.empty()) {
                        reply.status = Status::NoSuchDevice;
                        break;
                    }
                }
                // An offset equal to the length is accepted and returns an empty chunk.
                if (rq.args[0] < 0 || static_cast<std::size_t>(rq.args[0]) > conn.showText.size()) {
                    reply.status = Status::BadArgument;
                    break;
                }
                // The result carries the total length so the client knows when to stop; 130000
                // bytes come as chunks at 0, 60000 and 120000 of 60000, 60000 and 10000 bytes.
                const std::string chunk = conn.showText.substr(static_cast<std::size_t>(rq.args[0]), kShowChunkBytes);
                reply.result = static_cast<std::int32_t>(conn.showText.size());
                reply.data.assign(chunk.begin(), chunk.end());
                break;
            }
            case Op::ControlRemove: {
                auto id = DeviceIdOfPattern(DataText(rq.data));
                if (!id) {
                    reply.status = Status::BadArgument;  // would match every device
                    break;
                }
                for (auto& c : controllers) {
                    bool match = false;
                    for (const auto& col : c.model->Collections()) match = match || PathContainsId(col.path, *id);
                    if (!match) continue;
                    // The result counts every matching controller, including ones that were
                    // already removed.
                    ++reply.result;
                    if (!c.removed) {
                        c.removed = true;
                        // Departure makes the next CloseDeparted drop the handles opened on it,
                        // and the immediate save keeps the removal across a restart.
                        c.departed = true;
                        Save(c, true);
                    }
                }
                break;
            }
            case Op::ControlRescan:
                for (auto& c : controllers)
                    if (c.removed) {
                        c.removed = false;
                        ++reply.result;
                        Save(c, true);
                    }
                break;
            default:
                reply.status = Status::UnknownOp;
        }
        if (touched != nullptr) {
            PushReports(*touched);
            // State is persisted only for an Ok reply, so a failed control leaves nothing dirty.
            if (reply.status == Status::Ok) Persist(*touched, spec.persist);
        }
        SendReply(conn, reply);
    }

    Status Control(Controller& c, const Request& rq) {
        switch (rq.op) {
            case Op::ControlUnplug:
                c.plugged = false;
                c.model->Unplug();
                // Unplug counts as a departure; Plug does not, because no handle can be bound to
                // an unplugged controller.
                c.departed = true;
                return Status::Ok;
            case Op::ControlPlug:
                c.plugged = true;
                c.model->Plug();
                return Status::Ok;
            case Op::ControlReset:
                c.model->Reset();
                return Status::Ok;
            case Op::ControlFault: {
                auto f = FaultFromArgs(rq.args);
                if (!f) return Status::BadArgument;
                if (f->kind == FaultKindCode::ClearAll) {
                    c.model->ClearFaults();
                    return Status::Ok;
                }
                sim::Fault fault;
                // The kind is converted through its numeric value, so FaultKindCode and
                // sim::Fault::Kind share numbering apart from ClearAll.
                fault.kind = static_cast<sim::Fault::Kind>(static_cast<int>(f->kind));
                // Op code 0 leaves the operation unset, which makes the fault apply to any
                // operation.
                if (f->op != 0) {
                    fault.operation = sim::OperationFromName(FindOp(f->op)->name);
                    if (!fault.operation) return Status::BadArgument;  // an op the model cannot fail
                }
                fault.count = f->count;
                // The kNeverReturns value leaves the return time unset, so a vanish lasts until
                // something else brings the device back.
                if (f->returnAfterMs != kNeverReturns) fault.returnAfterMs = static_cast<std::uint64_t>(f->returnAfterMs);
                c.model->InjectFault(fault);
                return Status::Ok;
            }
            default: return Status::UnknownOp;
        }
    }

    // ---- loop ----

    void Accept() {
        SeqPacket s = listener.Accept();
        if (!s.Valid()) return;
        Connection& conn = connections.emplace_back();
        // The descriptor is taken before the socket is moved into its channel, because the
        // moved-from object no longer holds it.
        conn.fd = s.Fd();
        conn.socket = std::make_unique<SeqPacketChannel>(std::move(s));
        // The reply time-out bounds how long a client that does not read can hold the loop in
        // SendReply.
        conn.socket->SetSendTimeout(kReplySendTimeoutMs);
    }

    void AcceptTcp() {
        TcpSocket s = tcpListener->Accept();
        if (!s.Valid()) return;
        Connection& conn = connections.emplace_back();
        conn.fd = static_cast<int>(s.Native());
        conn.socket = std::make_unique<StreamChannel>(std::move(s));
        conn.socket->SetSendTimeout(kReplySendTimeoutMs);
    }

    void Serve() {
        std::vector<pollfd> fds;
        std::vector<Connection*> order;
        Bytes message;
        while (!stopping.load()) {
            fds.clear();
            order.clear();
            fds.push_back({wake, POLLIN, 0});
            fds.push_back({listener.Fd(), POLLIN, 0});
            // A -1 descriptor keeps the TCP slot in place when there is no TCP listener; poll
            // ignores negative descriptors, so indexes stay fixed.
            fds.push_back({tcpListener ? tcpListener->Fd() : -1, POLLIN, 0});
            // A stream may hold a whole request read along with an earlier
            // one: poll would not announce it, so it must not wait.
            bool buffered = false;
            for (auto& conn : connections) {
                fds.push_back({conn.fd, POLLIN, 0});
                order.push_back(&conn);
                buffered = buffered || conn.socket->Ready();
            }
            // Any buffered frame makes the poll non-blocking so that frame is handled in this
            // pass.
            int n = ::poll(fds.data(), fds.size(), buffered ? 0 : PollTimeoutMs());
            // EINTR falls through to the rest of the pass, where nothing is flagged; any other
            // poll failure ends Serve.
            if (n < 0 && errno != EINTR) {
                Log("ovsim: poll failed");
                break;
            }
            if (fds[0].revents != 0) {
                std::uint64_t v;
                // Reading the eventfd resets its counter, so one Stop does not keep poll waking.
                [[maybe_unused]] auto ignored = ::read(wake, &v, sizeof v);
            }
            if (fds[1].revents & POLLIN) Accept();
            if (fds[2].revents & POLLIN) AcceptTcp();
            // The order vector was built in the same pass as fds, so entry i matches poll slot i +
            // kListeningFds; connections accepted above in this pass are not polled until the next
            // one.
            for (std::size_t i = 0; i < order.size(); ++i) {
                const short ev = fds[i + kListeningFds].revents;
                // A connection marked dead earlier in this pass, for instance by CloseDeparted, is
                // not served again.
                if ((ev == 0 && !order[i]->socket->Ready()) || order[i]->dead) continue;
                switch (order[i]->socket->ReceiveReady(message)) {
                    case MessageChannel::RecvStatus::Message: Handle(*order[i], message); break;
                    case MessageChannel::RecvStatus::Pending: break;  // part of a frame so far
                    case MessageChannel::RecvStatus::Closed: order[i]->dead = true; break;
                    case MessageChannel::RecvStatus::Error: {
                        // An oversized message: refuse it, keep the connection.
                        Reply refused;
                        refused.status = Status::Malformed;
                        SendReply(*order[i], refused);
                        // The connection is kept unless poll also reported a hang-up or an error.
                        if ((ev & (POLLHUP | POLLERR)) != 0) order[i]->dead = true;
                        break;
                    }
                }
                // Running after each message stops a later connection in the same pass from using
                // a controller that just departed.
                CloseDeparted();
            }
            CloseDeparted();
            // Dead connections are removed only here, after the pass, so the pointers in order
            // stay valid while it runs.
            connections.remove_if([](const Connection& c) { return c.dead; });
            SaveDue();
        }
        for (auto& c : controllers)
            if (c.dirtySince) Save(c, false);
        saver->Flush();
    }
};

// error must not be null: every failure path writes through it. Names are checked for validity and
// uniqueness before any model is built from them.
std::unique_ptr<SimServer> SimServer::Create(ServerOptions options, std::string* error) {
    auto impl = std::make_unique<Impl>(std::move(options));
    if (!impl->store.Ok()) {
        *error = impl->store.Error();
        return nullptr;
    }
    for (const auto& served : impl->options.controllers) {
        if (!StateStore::ValidName(served.name)) {
            *error = "invalid controller name \"" + served.name + "\" (letters, digits, '-', '_', '.')";
            return nullptr;
        }
        if (impl->Find(served.name) != nullptr) {
            *error = "controller name used twice: " + served.name;
            return nullptr;
        }
        Controller& c = impl->controllers.emplace_back();
        c.name = served.name;
        c.model = std::make_unique<sim::SimController>(served.profile, MonotonicMs, served.name);
        Controller* self = &c;
        // The listener keeps a pointer into the controllers list, which insertion never moves.
        c.model->AddDepartureListener([self] { self->departed = true; });
        if (!impl->Restore(c, error)) return nullptr;
    }
    impl->wake = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (impl->wake < 0) {
        *error = "eventfd failed";
        return nullptr;
    }
    impl->listener = SeqPacket::Listen(impl->options.socketPath, error);
    if (!impl->listener.Valid()) return nullptr;
    if (impl->options.tcp) {
        impl->tcpListener = TcpListener::Listen(*impl->options.tcp, error);
        if (!impl->tcpListener) return nullptr;
    }
    // The first state of every controller is on disk before anyone can use it.
    impl->saver = std::make_unique<BackgroundSaver>(impl->store);
    // Each save waits, so Create returns only when every controller's state is on disk.
    for (auto& c : impl->controllers) impl->Save(c, true);
    return std::unique_ptr<SimServer>(new SimServer(std::move(impl)));
}

SimServer::SimServer(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

SimServer::~SimServer() {
    // The socket file is removed only when this server bound it.
    if (impl_ && impl_->listener.Valid()) ::unlink(impl_->options.socketPath.c_str());
}

void SimServer::Run() { impl_->Serve(); }

std::optional<TcpEndpoint> SimServer::TcpListening() const {
    if (!impl_->tcpListener) return std::nullopt;
    return impl_->tcpListener->Endpoint();
}

void SimServer::Stop() {
    // The flag is set before the wake-up is written, so the woken loop sees it at the top of its
    // next pass.
    impl_->stopping.store(true);
    std::uint64_t one = 1;
    [[maybe_unused]] auto ignored = ::write(impl_->wake, &one, sizeof one);
}

void SimServer::SetLog(LogSink sink) {
    impl_->log = sink;
    // The saver receives the same sink, so its messages go to the same log.
    impl_->saver->SetLog(sink);
}

}  // namespace overta::service
