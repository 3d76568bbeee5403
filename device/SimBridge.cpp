/*
 * Implements the device library on top of ovsim message channels. Enumeration opens a fresh
 * channel for each request and reads its first reply; OpenHIDDevice opens a channel kept for the
 * device, records a Connection under a counting id that doubles as the handle, and starts a reader
 * thread for it. A call on a handle sends a request and sleeps until the reader delivers the
 * reply. The reader also passes reports to the registered handlers and, when the peer ends the
 * channel, tells the removal listener. mutex_ guards the handle and registration maps; each
 * Connection's own mutex guards what its caller and reader share.
 */
#include "device/SimBridge.h"

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <system_error>
#include <thread>

#include "platform/LittleEndian.h"
#include "sim/service/MessageChannel.h"

namespace overta::device {

using service::Op;
using service::Reply;
using service::Request;
using service::MessageChannel;
using service::Status;

// Shared between handles_, callers that found it and the reader lambda, so it stays alive until
// the last of them lets go, even after CloseHIDDevice removed it from handles_.
struct SimBridge::Connection {
    // Assigned from nextHandle_ only after the open reply succeeded; the handle callers see is
    // this number cast to a pointer.
    std::uintptr_t id = 0;
    std::unique_ptr<MessageChannel> socket;
    // Joined by CloseHIDDevice, or detached when the close runs on this very thread.
    std::thread reader;

    // Replies carry no request id and are matched only by op, so a second outstanding request
    // could take the first one's reply.
    std::mutex callMutex;  // one call at a time on a handle

    std::mutex mutex;      // everything below
    std::condition_variable replied;
    // Filled by the reader, taken and reset by Call; reset before each send so that a reply left
    // from an earlier call is not taken as this one's.
    std::optional<Reply> reply;
    std::atomic<bool> settled{false};  // reply or closed: lets a call spin briefly before it sleeps
    bool closed = false;          // the connection ended (either side)
    // Set by CloseHIDDevice before the shutdown, so the reader's exit is not reported as a
    // removal.
    bool closedByUs = false;
    // A copy of one registration: a report matches when its byte kReportCode1At equals code1 and,
    // unless code2 is kAnyCode2, its byte kReportCode2At equals code2.
    struct Handler {
        ReportRegistration registration;
        std::uint8_t code1;
        std::uint8_t code2;
        void* context;
        ReportHandler handler;
    };
    // Kept in registration order, which is the order in which handlers of one report are called.
    std::vector<Handler> handlers;
    // The handler call in progress on the reader thread (0: none), so that an
    // unregistration can wait for it: its caller may free the context next.
    ReportRegistration inFlight = 0;
    // Notified each time a handler returns, waking an UnregisterReportHandler that waits on
    // inFlight.
    std::condition_variable handlerReturned;
    // Lets UnregisterReportHandler tell whether it runs on the reader thread and must not wait.
    std::thread::id readerId;
};

namespace {

// A registration with this code2 matches a report whatever its fourth byte.
constexpr std::uint8_t kAnyCode2 = 0xFF;
// Yields tried while waiting for settled before the caller sleeps on the condition variable.
constexpr int kSpinRounds = 50;
// Byte positions of the two codes; a report needs at least kReportCode2At + 1 bytes to be
// dispatched.
constexpr std::size_t kReportCode1At = 2;
constexpr std::size_t kReportCode2At = 3;

HidHandle ToHandle(std::uintptr_t id) { return reinterpret_cast<HidHandle>(id); }
std::uintptr_t ToId(HidHandle handle) { return reinterpret_cast<std::uintptr_t>(handle); }

// Copies at most `capacity` bytes of the reply's data; returns how many.
std::size_t CopyOut(const Reply& reply, std::uint8_t* out, std::size_t capacity) {
    // With capacity 8 and a 3-byte reply, 3 bytes are copied; with capacity 0 nothing is, and
    // `out` may then be null.
    const std::size_t n = std::min(capacity, reply.data.size());
    if (n > 0) std::memcpy(out, reply.data.data(), n);
    return n;
}

// Reads the first two data bytes as a little-endian word, so bytes 0x34 0x12 give 0x1234; a reply
// shorter than two bytes gives 0.
std::uint16_t WordOf(const Reply& reply) {
    if (reply.data.size() < 2) return 0;
    return platform::GetU16(reply.data, 0);
}

// With n of 0, even a null `data` gives an empty vector.
std::vector<std::uint8_t> BytesOf(const std::uint8_t* data, std::size_t n) {
    return std::vector<std::uint8_t>(data, data + n);
}

}  // namespace

// Nothing is connected here; each enumeration and each open makes its own channel.
SimBridge::SimBridge(std::string socketPath) : socketPath_(std::move(socketPath)) {}

// Ids are copied out first because CloseHIDDevice takes mutex_ and erases from handles_; each
// close joins that handle's reader.
SimBridge::~SimBridge() {
    std::vector<std::uintptr_t> ids;
    {
        std::lock_guard lock(mutex_);
        for (const auto& [id, c] : handles_) ids.push_back(id);
    }
    for (auto id : ids) CloseHIDDevice(ToHandle(id));
}

// Returns shared ownership, so the Connection stays usable after a concurrent close has erased it
// from the map.
std::shared_ptr<SimBridge::Connection> SimBridge::Find(HidHandle handle) {
    std::lock_guard lock(mutex_);
    auto it = handles_.find(ToId(handle));
    return it == handles_.end() ? nullptr : it->second;
}

// Not under mutex_: the slot waits for a listener call in progress, and the
// reader thread making it must not need mutex_ to finish.
void SimBridge::SetRemovalListener(RemovalListener listener) { removal_.Replace(std::move(listener)); }

// ---- transport ----

std::optional<Reply> SimBridge::CallOnce(Op op, std::vector<std::int32_t> args, Bytes data) {
    // The channel lives only for this call and closes when `socket` goes out of scope.
    auto socket = service::ConnectChannel(socketPath_);
    if (!socket) return std::nullopt;
    const Bytes request = service::EncodeRequest(Request{op, std::move(args), std::move(data)});
    if (request.empty() || !socket->Send(request)) return std::nullopt;
    Bytes message;
    // Messages other than replies, such as reports, are skipped; the first reply decides, and a
    // channel that ends first gives no result.
    while (socket->Receive(message) == MessageChannel::RecvStatus::Message) {
        if (service::KindOf(message) != service::MessageKind::Reply) continue;
        auto reply = service::DecodeReply(message);
        // A reply to another op, or any status but Ok, counts as failure.
        if (!reply || reply->op != op || reply->status != Status::Ok) return std::nullopt;
        return reply;
    }
    return std::nullopt;
}

std::optional<Reply> SimBridge::Call(HidHandle handle, Op op, std::vector<std::int32_t> args, Bytes data) {
    auto c = Find(handle);
    // An unknown handle fails without sending anything.
    if (!c) return std::nullopt;
    // Held through the send and the wait, so only one reply is pending on this handle at a time.
    std::lock_guard call(c->callMutex);
    {
        std::lock_guard lock(c->mutex);
        // A connection the peer already ended fails at once instead of waiting for a reply that
        // cannot come.
        if (c->closed) return std::nullopt;
        c->reply.reset();
        c->settled.store(false);
    }
    const Bytes request = service::EncodeRequest(Request{op, std::move(args), std::move(data)});
    // On a failed send the call returns without waiting, and the lock is released on return.
    if (request.empty() || !c->socket->Send(request)) return std::nullopt;
    // The server answers within microseconds; a short spin saves the wake-up
    // of a sleeping caller on most calls.
    for (int i = 0; i < kSpinRounds && !c->settled.load(std::memory_order_acquire); ++i) std::this_thread::yield();
    // settled is only a hint for the spin; this wait on reply or closed decides.
    std::unique_lock lock(c->mutex);
    // The reader notifies both on a reply and on the end of the channel; an end while waiting
    // gives no result.
    c->replied.wait(lock, [&] { return c->reply.has_value() || c->closed; });
    if (!c->reply) return std::nullopt;
    Reply reply = std::move(*c->reply);
    c->reply.reset();
    // A reply to another op than the one sent is discarded, as is a status other than Ok.
    if (reply.op != op || reply.status != Status::Ok) return std::nullopt;
    return reply;
}

// Runs until Receive returns anything but a message, which CloseHIDDevice forces through Shutdown.
void SimBridge::ReaderLoop(std::shared_ptr<Connection> c) {
    Bytes message;
    // Reused for every report, so the snapshot does not allocate anew each time.
    std::vector<Connection::Handler> handlers;
    {
        std::lock_guard lock(c->mutex);
        c->readerId = std::this_thread::get_id();
    }
    for (;;) {
        if (c->socket->Receive(message) != MessageChannel::RecvStatus::Message) break;
        // A message whose kind cannot be read is treated as a request and ignored.
        switch (service::KindOf(message).value_or(service::MessageKind::Request)) {
            case service::MessageKind::Reply: {
                auto reply = service::DecodeReply(message);
                // An undecodable reply is dropped; the waiting caller goes on waiting for a later
                // reply or the end of the channel.
                if (!reply) continue;
                std::lock_guard lock(c->mutex);
                // Replaces any reply not yet taken by its caller.
                c->reply = std::move(*reply);
                c->settled.store(true, std::memory_order_release);
                c->replied.notify_all();
                break;
            }
            case service::MessageKind::Report: {
                auto report = service::DecodeReport(message);
                // A report too short to hold both codes is dropped.
                if (!report || report->size() <= kReportCode2At) continue;
                {
                    std::lock_guard lock(c->mutex);
                    // Handlers run from this copy without c->mutex held, so they may register or
                    // unregister handlers themselves.
                    handlers = c->handlers;
                }
                // Handlers always get a full-size report, whatever the wire carried.
                report->resize(std::max(report->size(), kHidReportBytes), 0);
                // For a report whose third byte is 0x01, a handler registered with code1 0x01 and
                // code2 kAnyCode2 is called, whatever the fourth byte holds.
                for (const auto& h : handlers) {
                    if ((*report)[kReportCode1At] != h.code1 ||
                        (h.code2 != kAnyCode2 && (*report)[kReportCode2At] != h.code2))
                        continue;
                    {
                        // An earlier handler of this report may have unregistered this one.
                        std::lock_guard lock(c->mutex);
                        // The check and the setting of inFlight share one lock, so an
                        // unregistration either removed the handler first or finds it in flight
                        // and waits.
                        if (std::none_of(c->handlers.begin(), c->handlers.end(),
                                         [&](const auto& r) { return r.registration == h.registration; }))
                            continue;
                        c->inFlight = h.registration;
                    }
                    // Called with no lock of the bridge held; the length given is always
                    // kHidReportBytes, even when the wire carried more.
                    h.handler(h.context, 0, report->data(), kHidReportBytes);
                    std::lock_guard lock(c->mutex);
                    // Cleared under the lock and announced, releasing an UnregisterReportHandler
                    // waiting on this handler.
                    c->inFlight = 0;
                    c->handlerReturned.notify_all();
                }
                break;
            }
            case service::MessageKind::Request: break;  // nothing a server sends
        }
    }
    bool tell;
    {
        std::lock_guard lock(c->mutex);
        // The Connection stays in handles_ until CloseHIDDevice; later calls on it fail at the
        // closed check.
        c->closed = true;
        c->settled.store(true, std::memory_order_release);
        // Only an end the peer caused is a removal; a close through CloseHIDDevice set closedByUs
        // first.
        tell = !c->closedByUs;
        c->replied.notify_all();
    }
    // Made after c->mutex is released; the slot holds its own lock during the listener call.
    if (tell) removal_.Call(ToHandle(c->id));
}

// ---- discovery ----

namespace {

// Counts every entry handed to `offer`, including the one whose answer 1 stopped the loop: with
// three devices and a stop on the second, the result is 2. No reply or an undecodable list gives
// 0.
template <typename Offer>
int OfferDevices(const std::optional<Reply>& reply, Offer offer) {
    if (!reply) return 0;
    auto devices = service::DecodeDeviceList(reply->data);
    if (!devices) return 0;
    int offered = 0;
    for (const auto& d : *devices) {
        ++offered;
        if (offer(d) == 1) break;
    }
    return offered;
}

}  // namespace

int SimBridge::EnumerateHidDevices(std::uint16_t vendorId, std::uint16_t productId, void* context,
                                   EnumerateCallback callback) {
    // A null callback fails before any channel is opened.
    if (callback == nullptr) return 0;
    return OfferDevices(CallOnce(Op::EnumerateHidDevices, {vendorId, productId}), [&](const service::DeviceEntry& d) {
        // The path and text pointers are valid only for the duration of the callback.
        return callback(context, d.path.c_str(), d.text.c_str(), d.number1, d.number2);
    });
}

int SimBridge::EnumerateKnownHidDevicesEx(void* context, EnumerateKnownCallback callback) {
    if (callback == nullptr) return 0;
    return OfferDevices(CallOnce(Op::EnumerateKnownHidDevicesEx, {}), [&](const service::DeviceEntry& d) {
        return callback(context, d.path.c_str(), d.text.c_str(), d.number1, d.number2, d.word1, d.word2);
    });
}

int SimBridge::EnumerateKnownHidDevices(void* context, EnumerateCallback callback) {
    if (callback == nullptr) return 0;
    return OfferDevices(CallOnce(Op::EnumerateKnownHidDevices, {}), [&](const service::DeviceEntry& d) {
        return callback(context, d.path.c_str(), d.text.c_str(), d.number1, d.number2);
    });
}

HidHandle SimBridge::OpenHIDDevice(HidDeviceRecord record) {
    const std::string path = record.Path();
    // An empty path fails before any channel is opened.
    if (path.empty()) return nullptr;
    auto c = std::make_shared<Connection>();
    c->socket = service::ConnectChannel(socketPath_);
    if (!c->socket) return nullptr;
    const Bytes request = service::EncodeRequest(Request{Op::OpenHIDDevice, {}, Bytes(path.begin(), path.end())});
    if (!c->socket->Send(request)) return nullptr;
    Bytes message;
    // No reader thread runs yet, so the open reply is read here and must be the first message on
    // the channel.
    if (c->socket->Receive(message) != MessageChannel::RecvStatus::Message) return nullptr;
    auto reply = service::DecodeReply(message);
    // A result of 0 from the server is a refused open.
    if (!reply || reply->status != Status::Ok || reply->result == 0) return nullptr;
    {
        std::lock_guard lock(mutex_);
        // The id is assigned only once the server accepted the open, so a failed open consumes no
        // handle number.
        c->id = nextHandle_++;
        handles_[c->id] = c;
    }
    try {
        // The lambda holds its own reference to the Connection, keeping it alive for the whole
        // loop.
        c->reader = std::thread([this, c] { ReaderLoop(c); });
    } catch (const std::system_error&) {
        // No thread to read removals: the open fails as a whole (the socket
        // closes with the connection, which releases the controller).
        std::lock_guard lock(mutex_);
        handles_.erase(c->id);
        return nullptr;
    }
    return ToHandle(c->id);
}

int SimBridge::CloseHIDDevice(HidHandle handle) {
    std::shared_ptr<Connection> c;
    {
        std::lock_guard lock(mutex_);
        auto it = handles_.find(ToId(handle));
        if (it == handles_.end()) return 0;
        c = it->second;
        // Erased first, so that no new call or registration can find the handle once the close has
        // begun.
        handles_.erase(it);
        // Drops every registration of this handle from the bridge-wide map.
        std::erase_if(registrations_, [&](const auto& r) { return r.second == c->id; });
    }
    {
        std::lock_guard lock(c->mutex);
        c->closedByUs = true;
    }
    // Ends the reader's Receive; the reader then marks the connection closed and wakes any Call
    // still waiting.
    c->socket->Shutdown();
    if (c->reader.joinable()) {
        if (c->reader.get_id() == std::this_thread::get_id()) {
            c->reader.detach();  // closed from a handler: the loop ends by itself
        } else {
            c->reader.join();
        }
    }
    // A second close of the same handle finds nothing and returns 0.
    return 1;
}

int SimBridge::GetDevType(HidHandle handle, HidDeviceRecord record) {
    const std::string path = record.Path();
    // The record's path travels as the request data.
    auto reply = Call(handle, Op::GetDevType, {}, Bytes(path.begin(), path.end()));
    return reply ? reply->result : 0;
}

ReportRegistration SimBridge::RegisterReportHandler(HidHandle handle, std::uint8_t code1, std::uint8_t code2,
                                                    void* context, ReportHandler handler) {
    // A null handler or unknown handle gives registration 0, the value no registration ever takes
    // here.
    if (handler == nullptr) return 0;
    auto c = Find(handle);
    if (!c) return 0;
    ReportRegistration registration;
    {
        std::lock_guard lock(mutex_);
        // Numbers come from one counter for all handles, so a registration is matched to its
        // handle through registrations_.
        registration = nextRegistration_++;
        registrations_[registration] = c->id;
    }
    std::lock_guard lock(c->mutex);
    // Checked under c->mutex, so no handler is added after the reader marked the connection
    // closed.
    if (c->closed) return 0;
    c->handlers.push_back({registration, code1, code2, context, handler});
    return registration;
}

int SimBridge::UnregisterReportHandler(HidHandle handle, ReportRegistration registration) {
    // Registration 0 never names a handler.
    if (registration == 0) return 0;
    auto c = Find(handle);
    if (!c) return 0;
    {
        std::lock_guard lock(mutex_);
        auto it = registrations_.find(registration);
        // A registration made on another handle is refused and left in place.
        if (it == registrations_.end() || it->second != c->id) return 0;
        registrations_.erase(it);
    }
    std::unique_lock lock(c->mutex);
    // Removed under the same lock the reader takes before calling a handler, so it is not called
    // again once this returns.
    std::erase_if(c->handlers, [&](const auto& h) { return h.registration == registration; });
    // Not before a running call of this handler has returned; a handler that
    // unregisters itself cannot wait for itself.
    if (std::this_thread::get_id() != c->readerId)
        c->handlerReturned.wait(lock, [&] { return c->inFlight != registration; });
    // Returns 1 once the handler is gone and, off the reader thread, no call of it is running.
    return 1;
}

// ---- identity ----

int SimBridge::Simple(HidHandle handle, Op op, std::vector<std::int32_t> args) {
    // The reply's result, or 0 when the call failed.
    auto reply = Call(handle, op, std::move(args));
    return reply ? reply->result : 0;
}

int SimBridge::ReadText(HidHandle handle, Op op, std::vector<std::int32_t> args, char* buffer) {
    if (buffer == nullptr) return 0;
    auto reply = Call(handle, op, std::move(args));
    if (!reply) return 0;
    // At most kDevTextBufferSize - 1 bytes are copied, so a longer reply is cut and the terminator
    // always fits.
    const std::size_t n = CopyOut(*reply, reinterpret_cast<std::uint8_t*>(buffer), kDevTextBufferSize - 1);
    buffer[n] = '\0';
    // Bytes between the copied text and the last byte keep their old contents.
    buffer[kDevTextBufferSize - 1] = '\0';
    return reply->result;
}

int SimBridge::GetDevModelName(HidHandle handle, char* buffer) {
    // The buffer size travels as an argument.
    return ReadText(handle, Op::GetDevModelName, {static_cast<std::int32_t>(kDevTextBufferSize)}, buffer);
}

int SimBridge::GetDevTypeName(HidHandle handle, char* buffer) {
    return ReadText(handle, Op::GetDevTypeName, {static_cast<std::int32_t>(kDevTextBufferSize)}, buffer);
}

int SimBridge::GetDevVersionName(HidHandle handle, char* buffer) {
    return ReadText(handle, Op::GetDevVersionName, {static_cast<std::int32_t>(kDevTextBufferSize)}, buffer);
}

int SimBridge::GetDevModelNameEx(HidHandle handle, char* buffer, int selector) {
    return ReadText(handle, Op::GetDevModelNameEx, {static_cast<std::int32_t>(kDevTextBufferSize), selector}, buffer);
}

int SimBridge::GetDevString(HidHandle handle, int index, char* buffer) {
    return ReadText(handle, Op::GetDevString, {index, static_cast<std::int32_t>(kDevTextBufferSize)}, buffer);
}

int SimBridge::GetDevInterfaceInfo(HidHandle handle, std::uint8_t* record) {
    if (record == nullptr) return 0;
    // The record is copied up to kInterfaceInfoBytes; a shorter reply leaves the remaining bytes
    // as they were.
    auto reply = Call(handle, Op::GetDevInterfaceInfo, {static_cast<std::int32_t>(kInterfaceInfoBytes)});
    if (!reply) return 0;
    CopyOut(*reply, record, kInterfaceInfoBytes);
    return reply->result;
}

int SimBridge::GetDevFirmwareInfo(HidHandle handle, std::uint8_t* b1, std::uint8_t* b2, std::uint8_t* b3,
                                  std::uint8_t* b4, std::uint8_t* b5, std::uint8_t* b6, std::uint8_t* b7) {
    auto reply = Call(handle, Op::GetDevFirmwareInfo, {});
    if (!reply) return 0;
    std::uint8_t* outs[] = {b1, b2, b3, b4, b5, b6, b7};
    // Reply byte i goes to the i-th pointer; null pointers are skipped, and a 4-byte reply fills
    // only b1 to b4.
    for (std::size_t i = 0; i < std::size(outs); ++i)
        if (outs[i] != nullptr && i < reply->data.size()) *outs[i] = reply->data[i];
    return reply->result;
}

int SimBridge::DevVerifyFirmware(HidHandle handle, std::uint8_t* buffer, int length) {
    if (buffer == nullptr || length <= 0) return 0;
    // The length is both sent to the server and the limit of the copy.
    auto reply = Call(handle, Op::DevVerifyFirmware, {length});
    if (!reply) return 0;
    CopyOut(*reply, buffer, static_cast<std::size_t>(length));
    return reply->result;
}

int SimBridge::SetDevModeFlag(HidHandle handle, std::uint8_t* flag) {
    if (flag == nullptr) return 0;
    // The byte is sent and then replaced by the first reply byte, if the reply has one.
    auto reply = Call(handle, Op::SetDevModeFlag, {*flag});
    if (!reply) return 0;
    CopyOut(*reply, flag, 1);
    return reply->result;
}

int SimBridge::DevIAPQuerySupport(HidHandle handle) { return Simple(handle, Op::DevIAPQuerySupport); }

int SimBridge::DevIAPQueryVersion(HidHandle handle, std::uint8_t* major, std::uint8_t* minor) {
    auto reply = Call(handle, Op::DevIAPQueryVersion, {});
    // A reply with fewer than two bytes fails and writes neither byte.
    if (!reply || reply->data.size() < 2) return 0;
    if (major != nullptr) *major = reply->data[0];
    if (minor != nullptr) *minor = reply->data[1];
    return reply->result;
}

// ---- loader ----

int SimBridge::DevIAPQueryLoaderReady(HidHandle handle) { return Simple(handle, Op::DevIAPQueryLoaderReady); }
// The server's result is returned unchanged.
int SimBridge::DevIAPEraseFlash(HidHandle handle) { return Simple(handle, Op::DevIAPEraseFlash); }
int SimBridge::DevIAPInvalidAppInfo(HidHandle handle) { return Simple(handle, Op::DevIAPInvalidAppInfo); }
int SimBridge::DevMCUReset(HidHandle handle) { return Simple(handle, Op::DevMCUReset); }

int SimBridge::DevIAPSetLockKey(HidHandle handle, const char* key, int length) {
    // The key must fit in service::kMaxData; a null key is accepted only with length 0.
    if (length < 0 || static_cast<std::size_t>(length) > service::kMaxData || (key == nullptr && length > 0)) return 0;
    auto reply = Call(handle, Op::DevIAPSetLockKey, {length},
                      BytesOf(reinterpret_cast<const std::uint8_t*>(key), static_cast<std::size_t>(length)));
    return reply ? reply->result : 0;
}

int SimBridge::DevIAPWriteBlock(HidHandle handle, std::uint8_t page, std::uint8_t block, std::uint8_t length,
                                std::uint8_t checksum, const std::uint8_t* data) {
    if (data == nullptr) return 0;
    // kIapBlockDataBytes are always sent from `data`; `length` travels only as an argument.
    auto reply = Call(handle, Op::DevIAPWriteBlock, {page, block, length, checksum}, BytesOf(data, kIapBlockDataBytes));
    return reply ? reply->result : 0;
}

int SimBridge::DevIAPCheckBinaryCRC(HidHandle handle, std::uint16_t codeLength, std::uint16_t crc) {
    return Simple(handle, Op::DevIAPCheckBinaryCRC, {codeLength, crc});
}

int SimBridge::DevIAPCheckBinaryCRCEx(HidHandle handle, std::uint32_t value, std::uint16_t crc) {
    // The 32-bit value is converted to int32_t modulo 2^32, so its bit pattern is kept for values
    // above INT32_MAX.
    return Simple(handle, Op::DevIAPCheckBinaryCRCEx, {static_cast<std::int32_t>(value), crc});
}

// ---- maintenance ----

int SimBridge::SetDevReportMode(HidHandle handle, std::uint8_t mode) {
    // The mode byte is widened into the argument list.
    return Simple(handle, Op::SetDevReportMode, {mode});
}
int SimBridge::ResetDevFirmware(HidHandle handle) { return Simple(handle, Op::ResetDevFirmware); }
int SimBridge::DevResetAutoCalibration(HidHandle handle) { return Simple(handle, Op::DevResetAutoCalibration); }
int SimBridge::DevResetDAC(HidHandle handle) { return Simple(handle, Op::DevResetDAC); }

int SimBridge::DevWriteUpdateRecord(HidHandle handle, const std::uint8_t* record) {
    if (record == nullptr) return 0;
    // A record is always kUpdateRecordBytes long.
    auto reply = Call(handle, Op::DevWriteUpdateRecord, {}, BytesOf(record, kUpdateRecordBytes));
    return reply ? reply->result : 0;
}

int SimBridge::DevGetBarcodeInfo(HidHandle handle, std::uint8_t* buffer, int length) {
    // The length must lie between 1 and service::kMaxData; it is both the requested size and the
    // copy limit.
    if (buffer == nullptr || length <= 0 || static_cast<std::size_t>(length) > service::kMaxData) return 0;
    auto reply = Call(handle, Op::DevGetBarcodeInfo, {length});
    if (!reply) return 0;
    CopyOut(*reply, buffer, static_cast<std::size_t>(length));
    return reply->result;
}

int SimBridge::DevSaveBarcodeInfo(HidHandle handle, const std::uint8_t* buffer, int length) {
    // Unlike the read, a length of 0 is allowed and sends empty data.
    if (buffer == nullptr || length < 0 || static_cast<std::size_t>(length) > service::kMaxData) return 0;
    auto reply = Call(handle, Op::DevSaveBarcodeInfo, {length}, BytesOf(buffer, static_cast<std::size_t>(length)));
    return reply ? reply->result : 0;
}

int SimBridge::DevReadParameter(HidHandle handle, int index, std::uint16_t* word) {
    if (word == nullptr) return 0;
    auto reply = Call(handle, Op::DevReadParameter, {index});
    // With a reply of fewer than two bytes the word is set to 0 and the server's result is still
    // returned.
    if (!reply) return 0;
    *word = WordOf(*reply);
    return reply->result;
}

int SimBridge::DevWriteParameter(HidHandle handle, int index, std::uint16_t word) {
    return Simple(handle, Op::DevWriteParameter, {index, word});
}

int SimBridge::DevReadTableWord(HidHandle handle, int table, int index, std::uint16_t* word) {
    if (word == nullptr) return 0;
    auto reply = Call(handle, Op::DevReadTableWord, {table, index});
    // As with parameters, a short reply writes 0 to the word.
    if (!reply) return 0;
    *word = WordOf(*reply);
    return reply->result;
}

int SimBridge::DevWriteTableWord(HidHandle handle, int table, int index, std::uint16_t word) {
    // The table, index and word travel as three arguments.
    return Simple(handle, Op::DevWriteTableWord, {table, index, word});
}

// ---- analog front end ----

int SimBridge::KV8350SetWorkingMode(HidHandle handle, std::uint16_t mode) {
    // The mode word is widened into the argument list.
    return Simple(handle, Op::KV8350SetWorkingMode, {mode});
}

int SimBridge::KV8350ReadRegister(HidHandle handle, std::uint8_t chip, std::uint16_t address, std::uint16_t length,
                                  std::uint8_t* buffer) {
    // A null buffer is accepted only for a length of 0, when the copy writes nothing.
    if (buffer == nullptr && length > 0) return 0;
    auto reply = Call(handle, Op::KV8350ReadRegister, {chip, address, length});
    if (!reply) return 0;
    // A reply shorter than `length` fills only its own bytes.
    CopyOut(*reply, buffer, length);
    return reply->result;
}

int SimBridge::KV8350WriteRegister(HidHandle handle, std::uint8_t chip, std::uint16_t address, std::uint16_t length,
                                   const std::uint8_t* data) {
    if (data == nullptr && length > 0) return 0;
    // Exactly `length` bytes of data are sent.
    auto reply = Call(handle, Op::KV8350WriteRegister, {chip, address, length}, BytesOf(data, length));
    return reply ? reply->result : 0;
}

int SimBridge::KV8350ReadSection(HidHandle handle, std::uint8_t section, std::uint16_t offset, std::uint16_t length,
                                 std::uint8_t* buffer) {
    if (buffer == nullptr && length > 0) return 0;
    auto reply = Call(handle, Op::KV8350ReadSection, {section, offset, length});
    if (!reply) return 0;
    CopyOut(*reply, buffer, length);
    return reply->result;
}

int SimBridge::KV8350WriteSection(HidHandle handle, std::uint8_t section, std::uint16_t offset, std::uint16_t length,
                                  const std::uint8_t* data, int flag) {
    if (data == nullptr && length > 0) return 0;
    // The flag travels as a fourth argument next to the section, offset and length.
    auto reply = Call(handle, Op::KV8350WriteSection, {section, offset, length, flag}, BytesOf(data, length));
    return reply ? reply->result : 0;
}

int SimBridge::KV8350TriggerScan(HidHandle handle, std::uint8_t selector1, std::uint8_t selector2) {
    return Simple(handle, Op::KV8350TriggerScan, {selector1, selector2});
}

int SimBridge::KV8350SetFrequency(HidHandle handle, std::uint8_t code, std::uint8_t* status) {
    auto reply = Call(handle, Op::KV8350SetFrequency, {code});
    if (!reply) return 0;
    // The status byte is optional; when given it receives the first reply byte, if any.
    if (status != nullptr) CopyOut(*reply, status, 1);
    return reply->result;
}

int SimBridge::KV8350SoftRestart(HidHandle handle, std::uint16_t mode) {
    return Simple(handle, Op::KV8350SoftRestart, {mode});
}

int SimBridge::KV8350RunCalibration4(HidHandle handle, int mode) {
    return Simple(handle, Op::KV8350RunCalibration4, {mode});
}

int SimBridge::KV8350SelectFreqIndex(HidHandle handle, std::uint8_t* reply, int index) {
    if (reply == nullptr) return 0;
    // The index and the reply buffer size are sent; at most kFreqIndexReplyBytes are copied back.
    auto r = Call(handle, Op::KV8350SelectFreqIndex, {index, static_cast<std::int32_t>(kFreqIndexReplyBytes)});
    if (!r) return 0;
    CopyOut(*r, reply, kFreqIndexReplyBytes);
    return r->result;
}

int SimBridge::KV8350RequestRawData(HidHandle handle, int kind) {
    // The kind is sent as given; the server's result is returned.
    return Simple(handle, Op::KV8350RequestRawData, {kind});
}

int SimBridge::KV8350SetAutoFrequency(HidHandle handle, int on) {
    // Any non-zero value is sent as is, not reduced to 1.
    return Simple(handle, Op::KV8350SetAutoFrequency, {on});
}

}  // namespace overta::device
