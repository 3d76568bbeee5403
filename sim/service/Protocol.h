// The wire protocol between ovsim and its clients (SimBridge, devcon, the
// ovsim control subcommands).
//
// Transport: a Unix SOCK_SEQPACKET socket, so the kernel keeps message
// boundaries and every request, reply and report is exactly one message; or a
// TCP stream on the loopback, each message in a frame of its own
// (MessageFrame.h), for programs without Unix sockets. A
// connection that has opened a controller is bound to it for its whole life
// (one connection per open handle); closing the connection closes the handle,
// and the server closing it means the controller went away.
//
// Every message starts with a kind byte. All numbers are little-endian and
// encoded byte by byte.
//
//   Request (kind 0x01), client -> server
//     [0]      kind
//     [1..2]   op code (u16): the device library's ordinal of the operation,
//              or a control op (0x1000 and up)
//     [3]      argument count n (u8, at most kMaxArgs)
//     [4..]    n arguments, each a 32-bit integer (signed values in two's
//              complement, unsigned values as their bits)
//     then     data length (u16) and that many data bytes (input buffers:
//              record data, texts, device paths)
//     The message ends exactly there; a longer or shorter one is refused.
//
//   Reply (kind 0x02), server -> client, one per request, in order
//     [0]      kind
//     [1..2]   op code of the request it answers
//     [3]      status (Status below): Ok, or why the request was refused
//     [4..7]   result (i32): the operation's return value
//     [8..9]   data length (u16), then the data (output buffers)
//
//   Report (kind 0x03), server -> client, at any time between replies
//     [0]      kind
//     [1..2]   length (u16), then the report bytes as the controller sent them
//
// Each op has a fixed argument count and says whether it carries data; the
// decoder refuses a request that does not match its op (see OpSpec), so the
// server never acts on a message it only half understood.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace overta::service {

enum class MessageKind : std::uint8_t { Request = 0x01, Reply = 0x02, Report = 0x03 };

constexpr std::size_t kMaxArgs = 8;
constexpr std::size_t kMaxData = 0xFFFF;
constexpr std::size_t kRequestHeaderBytes = 4;   // kind, op, argument count
constexpr std::size_t kReplyHeaderBytes = 10;    // kind, op, status, result, data length
constexpr std::size_t kReportHeaderBytes = 3;    // kind, length
// Largest message either side sends: a reply with a full data field.
constexpr std::size_t kMaxMessageBytes = kReplyHeaderBytes + kMaxData + 4 * kMaxArgs;

// Op codes: the device library's own ordinals for the device operations, so a
// trace of the wire reads like a trace of the library; control ops above.
enum class Op : std::uint16_t {
    // discovery
    EnumerateKnownHidDevices = 2,
    OpenHIDDevice = 3,
    EnumerateKnownHidDevicesEx = 61,
    EnumerateHidDevices = 103,
    GetDevType = 160,
    // identity
    GetDevModelName = 25,
    GetDevTypeName = 26,
    GetDevVersionName = 27,
    GetDevInterfaceInfo = 63,
    DevIAPQuerySupport = 65,
    DevIAPQueryVersion = 70,
    DevVerifyFirmware = 123,
    GetDevModelNameEx = 124,
    SetDevModeFlag = 182,
    GetDevFirmwareInfo = 202,
    GetDevString = 205,
    // loader
    DevIAPEraseFlash = 66,
    DevIAPInvalidAppInfo = 67,
    DevMCUReset = 68,
    DevIAPQueryLoaderReady = 69,
    DevIAPWriteBlock = 71,
    DevIAPCheckBinaryCRC = 72,
    DevIAPSetLockKey = 163,
    DevIAPCheckBinaryCRCEx = 206,
    // maintenance
    DevReadParameter = 6,
    DevWriteParameter = 7,
    SetDevReportMode = 31,
    ResetDevFirmware = 40,
    DevResetAutoCalibration = 76,
    DevReadTableWord = 101,
    DevWriteTableWord = 102,
    DevGetBarcodeInfo = 122,
    DevResetDAC = 129,
    DevSaveBarcodeInfo = 136,
    DevWriteUpdateRecord = 149,
    // analog front end
    KV8350SelectFreqIndex = 135,
    KV8350SetWorkingMode = 177,
    KV8350ReadRegister = 178,
    KV8350WriteRegister = 179,
    KV8350ReadSection = 180,
    KV8350WriteSection = 181,
    KV8350TriggerScan = 184,
    KV8350SetFrequency = 185,
    KV8350SoftRestart = 191,
    KV8350RequestRawData = 193,
    KV8350RunCalibration4 = 203,
    KV8350SetAutoFrequency = 204,
    // control (ovsim subcommands and devcon); a control op names its
    // controller in the data field unless said otherwise
    ControlList = 0x1000,      // data: none; reply data: ControllerList
    ControlUnplug = 0x1001,
    ControlPlug = 0x1002,
    ControlReset = 0x1003,
    ControlFault = 0x1004,     // args: FaultRequest (below); data: controller name
    ControlShow = 0x1005,      // args: text offset; reply: a chunk of the text, result = total length
    ControlRemove = 0x1006,    // data: device id; result: controllers removed
    ControlRescan = 0x1007,    // data: none; result: controllers brought back
};

// What the server does with the controller's state after an op.
enum class Persist : std::uint8_t {
    None,    // reads only
    Later,   // memory changed: saved within the write-behind delay
    Now,     // mode or presence changed: saved before the reply goes out
};

struct OpSpec {
    Op op;
    std::string_view name;
    std::uint8_t argCount;
    bool takesData;
    bool needsOpenDevice;   // only on a connection bound to a controller
    Persist persist;
};

// What an op code carries and does, or nullptr for an unknown code.
const OpSpec* FindOp(std::uint16_t code);
const OpSpec* FindOpByName(std::string_view name);
std::span<const OpSpec> AllOps();

enum class Status : std::uint8_t {
    Ok = 0,
    Malformed = 1,      // the request could not be decoded
    UnknownOp = 2,
    NotOpen = 3,        // a device op on a connection without a controller
    NoSuchDevice = 4,   // open or control op naming nothing the server serves
    DeviceGone = 5,     // the controller is absent (reset, unplugged)
    BadArgument = 6,    // decoded, but the values make no sense for the op
};
std::string_view StatusText(Status status);

struct Request {
    Op op{};
    std::vector<std::int32_t> args;
    std::vector<std::uint8_t> data;

    bool operator==(const Request&) const = default;
};

struct Reply {
    Op op{};
    Status status = Status::Ok;
    std::int32_t result = 0;
    std::vector<std::uint8_t> data;

    bool operator==(const Reply&) const = default;
};

// Encoders produce one message. They assume a well-formed value (argument
// count of the op, data within kMaxData) and cut nothing silently: a value
// that does not fit yields an empty vector, which no decoder accepts.
std::vector<std::uint8_t> EncodeRequest(const Request& request);
std::vector<std::uint8_t> EncodeReply(const Reply& reply);
std::vector<std::uint8_t> EncodeReport(std::span<const std::uint8_t> report);

// Decoders: nullopt for anything that is not exactly one well-formed message
// of that kind. Requests are also checked against what their op carries.
std::optional<Request> DecodeRequest(std::span<const std::uint8_t> message);
std::optional<Reply> DecodeReply(std::span<const std::uint8_t> message);
std::optional<std::vector<std::uint8_t>> DecodeReport(std::span<const std::uint8_t> message);

// The kind byte of a message, if it names one.
std::optional<MessageKind> KindOf(std::span<const std::uint8_t> message);

// The arguments of ControlFault, in this order:
//   [0] kind: FaultKindCode
//   [1] op code of the operation the fault names; 0 = every operation
//   [2] N of fail-next, fail-from and vanish-at
//   [3] vanish-at: milliseconds until the controller returns; -1 = never
enum class FaultKindCode : std::int32_t {
    FailAlways = 0,
    FailNext = 1,
    FailFrom = 2,
    VanishAt = 3,
    StayInLoader = 4,
    ClearAll = 15,   // drop every injected fault
};
constexpr std::size_t kFaultArgCount = 4;
constexpr std::int32_t kNeverReturns = -1;

struct FaultRequest {
    FaultKindCode kind = FaultKindCode::FailAlways;
    std::uint16_t op = 0;
    std::uint32_t count = 0;
    std::int32_t returnAfterMs = kNeverReturns;

    bool operator==(const FaultRequest&) const = default;
};
std::vector<std::int32_t> FaultArgs(const FaultRequest& fault);
// nullopt for an unknown kind, an unknown op code or a negative return time
// other than kNeverReturns.
std::optional<FaultRequest> FaultFromArgs(std::span<const std::int32_t> args);

// One device in an enumeration reply: one HID collection of one controller.
//   u16 path length, path; u16 text length, text;
//   u32 number1; u32 number2; u16 word1; u16 word2
struct DeviceEntry {
    std::string path;
    std::string text;
    std::uint32_t number1 = 0;
    std::uint32_t number2 = 0;
    std::uint16_t word1 = 0;
    std::uint16_t word2 = 0;

    bool operator==(const DeviceEntry&) const = default;
};
constexpr std::size_t kMaxDevicePathBytes = 511;  // the record's path field keeps its NUL

// u16 count, then the entries.
std::vector<std::uint8_t> EncodeDeviceList(std::span<const DeviceEntry> devices);
std::optional<std::vector<DeviceEntry>> DecodeDeviceList(std::span<const std::uint8_t> data);

// One controller the server hosts, as ControlList reports it.
//   u16 name length, name; u8 flags (bit 0 plugged, bit 1 removed, bit 2
//   present on the bus); u16 path length, path (its first collection)
struct ControllerEntry {
    std::string name;
    bool plugged = false;
    bool removed = false;
    bool present = false;
    std::string path;

    bool operator==(const ControllerEntry&) const = default;
};
std::vector<std::uint8_t> EncodeControllerList(std::span<const ControllerEntry> controllers);
std::optional<std::vector<ControllerEntry>> DecodeControllerList(std::span<const std::uint8_t> data);

}  // namespace overta::service
