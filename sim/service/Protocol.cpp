/*
 * Implements the wire format from the header. One table of op specs answers lookups by code and by
 * name, and it decides which requests DecodeRequest accepts. A little-endian Writer builds each
 * message, and a bounds-checked Reader parses one, failing rather than reading past the end. Every
 * encoder writes the kind byte first; every decoder checks that byte, each field, and that no
 * bytes trail. The rest packs the fault-injection arguments and the two list payloads carried in
 * data fields.
 */
#include "sim/service/Protocol.h"

#include <array>

#include "platform/LittleEndian.h"

namespace overta::service {
namespace {

// FindOp and FindOpByName scan this table from the top, so the first entry wins. argCount is the
// exact count DecodeRequest demands, and takesData says whether a nonzero data length is allowed.
// Device ops are named after the library functions, control ops by their subcommand words, so
// FindOpByName("show") finds ControlShow. ControlFault uses kFaultArgCount, so this table and
// FaultFromArgs agree on four arguments.
constexpr std::array kOps{
    //     op                                name                          args data  open   persist
    OpSpec{Op::EnumerateKnownHidDevices,   "EnumerateKnownHidDevices",   0, false, false, Persist::None},
    OpSpec{Op::OpenHIDDevice,              "OpenHIDDevice",              0, true,  false, Persist::None},
    OpSpec{Op::EnumerateKnownHidDevicesEx, "EnumerateKnownHidDevicesEx", 0, false, false, Persist::None},
    OpSpec{Op::EnumerateHidDevices,        "EnumerateHidDevices",        2, false, false, Persist::None},
    OpSpec{Op::GetDevType,                 "GetDevType",                 0, true,  true,  Persist::None},
    OpSpec{Op::GetDevModelName,            "GetDevModelName",            1, false, true,  Persist::None},
    OpSpec{Op::GetDevTypeName,             "GetDevTypeName",             1, false, true,  Persist::None},
    OpSpec{Op::GetDevVersionName,          "GetDevVersionName",          1, false, true,  Persist::None},
    OpSpec{Op::GetDevInterfaceInfo,        "GetDevInterfaceInfo",        1, false, true,  Persist::None},
    OpSpec{Op::DevIAPQuerySupport,         "DevIAPQuerySupport",         0, false, true,  Persist::None},
    OpSpec{Op::DevIAPQueryVersion,         "DevIAPQueryVersion",         0, false, true,  Persist::None},
    OpSpec{Op::DevVerifyFirmware,          "DevVerifyFirmware",          1, false, true,  Persist::None},
    OpSpec{Op::GetDevModelNameEx,          "GetDevModelNameEx",          2, false, true,  Persist::None},
    OpSpec{Op::SetDevModeFlag,             "SetDevModeFlag",             1, false, true,  Persist::Later},
    OpSpec{Op::GetDevFirmwareInfo,         "GetDevFirmwareInfo",         0, false, true,  Persist::None},
    OpSpec{Op::GetDevString,               "GetDevString",               2, false, true,  Persist::None},
    OpSpec{Op::DevIAPEraseFlash,           "DevIAPEraseFlash",           0, false, true,  Persist::Now},
    OpSpec{Op::DevIAPInvalidAppInfo,       "DevIAPInvalidAppInfo",       0, false, true,  Persist::Now},
    OpSpec{Op::DevMCUReset,                "DevMCUReset",                0, false, true,  Persist::Now},
    OpSpec{Op::DevIAPQueryLoaderReady,     "DevIAPQueryLoaderReady",     0, false, true,  Persist::None},
    OpSpec{Op::DevIAPWriteBlock,           "DevIAPWriteBlock",           4, true,  true,  Persist::Later},
    OpSpec{Op::DevIAPCheckBinaryCRC,       "DevIAPCheckBinaryCRC",       2, false, true,  Persist::Now},
    OpSpec{Op::DevIAPSetLockKey,           "DevIAPSetLockKey",           1, true,  true,  Persist::Later},
    OpSpec{Op::DevIAPCheckBinaryCRCEx,     "DevIAPCheckBinaryCRCEx",     2, false, true,  Persist::Now},
    OpSpec{Op::DevReadParameter,           "DevReadParameter",           1, false, true,  Persist::None},
    OpSpec{Op::DevWriteParameter,          "DevWriteParameter",          2, false, true,  Persist::Later},
    OpSpec{Op::SetDevReportMode,           "SetDevReportMode",           1, false, true,  Persist::Later},
    OpSpec{Op::ResetDevFirmware,           "ResetDevFirmware",           0, false, true,  Persist::Now},
    OpSpec{Op::DevResetAutoCalibration,    "DevResetAutoCalibration",    0, false, true,  Persist::Later},
    OpSpec{Op::DevReadTableWord,           "DevReadTableWord",           2, false, true,  Persist::None},
    OpSpec{Op::DevWriteTableWord,          "DevWriteTableWord",          3, false, true,  Persist::Later},
    OpSpec{Op::DevGetBarcodeInfo,          "DevGetBarcodeInfo",          1, false, true,  Persist::None},
    OpSpec{Op::DevResetDAC,                "DevResetDAC",                0, false, true,  Persist::Later},
    OpSpec{Op::DevSaveBarcodeInfo,         "DevSaveBarcodeInfo",         1, true,  true,  Persist::Later},
    OpSpec{Op::DevWriteUpdateRecord,       "DevWriteUpdateRecord",       0, true,  true,  Persist::Later},
    OpSpec{Op::KV8350SelectFreqIndex,      "KV8350SelectFreqIndex",      2, false, true,  Persist::Later},
    OpSpec{Op::KV8350SetWorkingMode,       "KV8350SetWorkingMode",       1, false, true,  Persist::Later},
    OpSpec{Op::KV8350ReadRegister,         "KV8350ReadRegister",         3, false, true,  Persist::None},
    OpSpec{Op::KV8350WriteRegister,        "KV8350WriteRegister",        3, true,  true,  Persist::Later},
    OpSpec{Op::KV8350ReadSection,          "KV8350ReadSection",          3, false, true,  Persist::None},
    OpSpec{Op::KV8350WriteSection,         "KV8350WriteSection",         4, true,  true,  Persist::Later},
    OpSpec{Op::KV8350TriggerScan,          "KV8350TriggerScan",          2, false, true,  Persist::Later},
    OpSpec{Op::KV8350SetFrequency,         "KV8350SetFrequency",         1, false, true,  Persist::Later},
    OpSpec{Op::KV8350SoftRestart,          "KV8350SoftRestart",          1, false, true,  Persist::Later},
    OpSpec{Op::KV8350RequestRawData,       "KV8350RequestRawData",       1, false, true,  Persist::Later},
    OpSpec{Op::KV8350RunCalibration4,      "KV8350RunCalibration4",      1, false, true,  Persist::Later},
    OpSpec{Op::KV8350SetAutoFrequency,     "KV8350SetAutoFrequency",     1, false, true,  Persist::Later},
    OpSpec{Op::ControlList,                "list",                       0, false, false, Persist::None},
    OpSpec{Op::ControlUnplug,              "unplug",                     0, true,  false, Persist::Now},
    OpSpec{Op::ControlPlug,                "plug",                       0, true,  false, Persist::Now},
    OpSpec{Op::ControlReset,               "reset",                      0, true,  false, Persist::Now},
    OpSpec{Op::ControlFault,               "fault",                      kFaultArgCount, true, false, Persist::Now},
    OpSpec{Op::ControlShow,                "show",                       1, true,  false, Persist::None},
    OpSpec{Op::ControlRemove,              "remove",                     0, true,  false, Persist::Now},
    OpSpec{Op::ControlRescan,              "rescan",                     0, false, false, Persist::Now},
};

// Little-endian byte writer and bounds-checked reader.
class Writer {
public:
    void U8(std::uint8_t v) { bytes_.push_back(v); }
    // Low byte first: 0x1234 is written as 34 12.
    void U16(std::uint16_t v) {
        U8(static_cast<std::uint8_t>(v & 0xFF));
        U8(static_cast<std::uint8_t>(v >> 8));
    }
    void U32(std::uint32_t v) {
        // Written as two 16-bit halves, low half first, so 0x12345678 becomes 78 56 34 12.
        U16(static_cast<std::uint16_t>(v & 0xFFFF));
        U16(static_cast<std::uint16_t>(v >> 16));
    }
    void Bytes(std::span<const std::uint8_t> b) { bytes_.insert(bytes_.end(), b.begin(), b.end()); }
    void Text(std::string_view t) {
        // The length is cast to 16 bits, so callers must keep text to at most 0xFFFF bytes;
        // EncodeDeviceList cuts its texts with substr before calling.
        U16(static_cast<std::uint16_t>(t.size()));
        bytes_.insert(bytes_.end(), t.begin(), t.end());
    }
    // Moves the bytes out, which leaves the writer's buffer in a moved-from state; each encoder
    // calls it once, at the end.
    std::vector<std::uint8_t> Take() { return std::move(bytes_); }

private:
    std::vector<std::uint8_t> bytes_;
};

class Reader {
public:
    explicit Reader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
    bool U8(std::uint8_t& v) {
        // size minus pos_ cannot underflow: pos_ only advances after a check like this one, so it
        // never passes the end.
        if (bytes_.size() - pos_ < 1) return false;
        v = bytes_[pos_++];
        return true;
    }
    bool U16(std::uint16_t& v) {
        if (bytes_.size() - pos_ < 2) return false;
        v = platform::GetU16(bytes_, pos_);
        pos_ += 2;
        return true;
    }
    bool U32(std::uint32_t& v) {
        std::uint16_t lo = 0, hi = 0;
        // All four bytes are checked first, so a short input fails without consuming a lone low
        // half.
        if (bytes_.size() - pos_ < 4 || !U16(lo) || !U16(hi)) return false;
        v = std::uint32_t{lo} | (std::uint32_t{hi} << 16);
        return true;
    }
    bool Bytes(std::size_t n, std::vector<std::uint8_t>& out) {
        // On failure neither `out` nor the position changes.
        if (bytes_.size() - pos_ < n) return false;
        out.assign(bytes_.begin() + static_cast<std::ptrdiff_t>(pos_),
                   bytes_.begin() + static_cast<std::ptrdiff_t>(pos_ + n));
        pos_ += n;
        return true;
    }
    bool Text(std::string& out) {
        std::uint16_t n = 0;
        std::vector<std::uint8_t> b;
        // The 16-bit length comes from the message itself; Bytes refuses it when fewer bytes
        // remain.
        if (!U16(n) || !Bytes(n, b)) return false;
        out.assign(b.begin(), b.end());
        return true;
    }
    // Decoders call this last to refuse messages with trailing bytes.
    bool AtEnd() const { return pos_ == bytes_.size(); }

private:
    std::span<const std::uint8_t> bytes_;
    std::size_t pos_ = 0;
};

// Consumes the kind byte. An empty message, or one of another kind, gives false.
bool ExpectKind(Reader& r, MessageKind kind) {
    std::uint8_t k = 0;
    return r.U8(k) && k == static_cast<std::uint8_t>(kind);
}

}  // namespace

// A linear search; an unknown code gives nullptr.
const OpSpec* FindOp(std::uint16_t code) {
    for (const auto& spec : kOps)
        if (static_cast<std::uint16_t>(spec.op) == code) return &spec;
    return nullptr;
}

const OpSpec* FindOpByName(std::string_view name) {
    for (const auto& spec : kOps)
        if (spec.name == name) return &spec;
    return nullptr;
}

std::span<const OpSpec> AllOps() { return kOps; }

// A value outside the enumerators, such as one produced by a cast, falls through to the final
// return.
std::string_view StatusText(Status status) {
    switch (status) {
        case Status::Ok: return "ok";
        case Status::Malformed: return "malformed request";
        case Status::UnknownOp: return "unknown operation";
        case Status::NotOpen: return "no controller open on this connection";
        case Status::NoSuchDevice: return "no such controller";
        case Status::DeviceGone: return "controller not present";
        case Status::BadArgument: return "bad argument";
    }
    return "unknown status";
}

std::vector<std::uint8_t> EncodeRequest(const Request& request) {
    // An over-long request is refused rather than cut, since the count byte and the 16-bit length
    // could not hold it. The count is not checked against the op here; DecodeRequest enforces it
    // on the receiving side.
    if (request.args.size() > kMaxArgs || request.data.size() > kMaxData) return {};
    Writer w;
    w.U8(static_cast<std::uint8_t>(MessageKind::Request));
    w.U16(static_cast<std::uint16_t>(request.op));
    w.U8(static_cast<std::uint8_t>(request.args.size()));
    // Signed arguments travel as their bits: -1 becomes FF FF FF FF, and DecodeRequest casts them
    // back.
    for (std::int32_t a : request.args) w.U32(static_cast<std::uint32_t>(a));
    w.U16(static_cast<std::uint16_t>(request.data.size()));
    w.Bytes(request.data);
    return w.Take();
}

std::vector<std::uint8_t> EncodeReply(const Reply& reply) {
    // The op and status are written as given, without a table lookup.
    if (reply.data.size() > kMaxData) return {};
    Writer w;
    w.U8(static_cast<std::uint8_t>(MessageKind::Reply));
    w.U16(static_cast<std::uint16_t>(reply.op));
    w.U8(static_cast<std::uint8_t>(reply.status));
    // result travels as its bits, like a request argument.
    w.U32(static_cast<std::uint32_t>(reply.result));
    w.U16(static_cast<std::uint16_t>(reply.data.size()));
    w.Bytes(reply.data);
    return w.Take();
}

std::vector<std::uint8_t> EncodeReport(std::span<const std::uint8_t> report) {
    if (report.size() > kMaxData) return {};
    Writer w;
    w.U8(static_cast<std::uint8_t>(MessageKind::Report));
    // The 16-bit length fits because sizes above kMaxData were refused just above.
    w.U16(static_cast<std::uint16_t>(report.size()));
    w.Bytes(report);
    return w.Take();
}

std::optional<Request> DecodeRequest(std::span<const std::uint8_t> message) {
    Reader r(message);
    std::uint16_t code = 0;
    std::uint8_t count = 0;
    // The kind, op code and argument count must all be present before the table is consulted.
    if (!ExpectKind(r, MessageKind::Request) || !r.U16(code) || !r.U8(count)) return std::nullopt;
    const OpSpec* spec = FindOp(code);
    // An unknown op, or a count that differs from the table, is refused before any argument is
    // read. For DevIAPWriteBlock (71), a count of 3 fails because the table says 4.
    if (spec == nullptr || count != spec->argCount) return std::nullopt;
    Request request;
    request.op = spec->op;
    for (std::uint8_t i = 0; i < count; ++i) {
        std::uint32_t a = 0;
        // A message that announces more arguments than it holds ends here.
        if (!r.U32(a)) return std::nullopt;
        request.args.push_back(static_cast<std::int32_t>(a));
    }
    std::uint16_t length = 0;
    // The data must fill the message exactly: a length larger than what remains, or bytes left
    // after the data, is refused.
    if (!r.U16(length) || !r.Bytes(length, request.data) || !r.AtEnd()) return std::nullopt;
    // Data on an op that takes none is refused. An op that takes data may still arrive with a
    // length of 0.
    if (!spec->takesData && length != 0) return std::nullopt;
    return request;
}

std::optional<Reply> DecodeReply(std::span<const std::uint8_t> message) {
    Reader r(message);
    std::uint16_t code = 0;
    std::uint8_t status = 0;
    std::uint32_t result = 0;
    std::uint16_t length = 0;
    Reply reply;
    if (!ExpectKind(r, MessageKind::Reply) || !r.U16(code) || !r.U8(status) || !r.U32(result) ||
        !r.U16(length) || !r.Bytes(length, reply.data) || !r.AtEnd())
        return std::nullopt;
    // Anything above BadArgument (6), the highest Status, is refused. The op code is not looked
    // up: any 16-bit value is kept.
    if (status > static_cast<std::uint8_t>(Status::BadArgument)) return std::nullopt;
    reply.op = static_cast<Op>(code);
    reply.status = static_cast<Status>(status);
    reply.result = static_cast<std::int32_t>(result);
    return reply;
}

std::optional<std::vector<std::uint8_t>> DecodeReport(std::span<const std::uint8_t> message) {
    Reader r(message);
    std::uint16_t length = 0;
    std::vector<std::uint8_t> report;
    if (!ExpectKind(r, MessageKind::Report) || !r.U16(length) || !r.Bytes(length, report) || !r.AtEnd())
        return std::nullopt;
    return report;
}

// Only the first byte is inspected; the rest of the message is not validated.
std::optional<MessageKind> KindOf(std::span<const std::uint8_t> message) {
    if (message.empty()) return std::nullopt;
    switch (message[0]) {
        case static_cast<std::uint8_t>(MessageKind::Request): return MessageKind::Request;
        case static_cast<std::uint8_t>(MessageKind::Reply): return MessageKind::Reply;
        case static_cast<std::uint8_t>(MessageKind::Report): return MessageKind::Report;
        default: return std::nullopt;
    }
}

std::vector<std::int32_t> FaultArgs(const FaultRequest& fault) {
    // The order matches the argument layout in the header: kind, op, count, return time.
    return {static_cast<std::int32_t>(fault.kind), fault.op, static_cast<std::int32_t>(fault.count),
            fault.returnAfterMs};
}

std::optional<FaultRequest> FaultFromArgs(std::span<const std::int32_t> args) {
    if (args.size() != kFaultArgCount) return std::nullopt;
    FaultRequest fault;
    // Only the listed kinds are accepted, so 5, or any value from 6 to 14, is refused.
    switch (args[0]) {
        case static_cast<std::int32_t>(FaultKindCode::FailAlways):
        case static_cast<std::int32_t>(FaultKindCode::FailNext):
        case static_cast<std::int32_t>(FaultKindCode::FailFrom):
        case static_cast<std::int32_t>(FaultKindCode::VanishAt):
        case static_cast<std::int32_t>(FaultKindCode::StayInLoader):
        case static_cast<std::int32_t>(FaultKindCode::ClearAll):
            fault.kind = static_cast<FaultKindCode>(args[0]);
            break;
        default:
            return std::nullopt;
    }
    // 0 means every operation and leaves fault.op at 0. Any other value must be in 1..0xFFFF and
    // name a device op: codes from ControlList (0x1000) upward are refused. So 71 is accepted and
    // 0x1005 is not.
    if (args[1] != 0) {
        const OpSpec* spec = (args[1] > 0 && args[1] <= 0xFFFF) ? FindOp(static_cast<std::uint16_t>(args[1])) : nullptr;
        if (spec == nullptr || static_cast<std::uint16_t>(spec->op) >= static_cast<std::uint16_t>(Op::ControlList))
            return std::nullopt;
        fault.op = static_cast<std::uint16_t>(args[1]);
    }
    // Negative counts are refused; 0 and above are kept for every kind.
    if (args[2] < 0) return std::nullopt;
    fault.count = static_cast<std::uint32_t>(args[2]);
    // Only kNeverReturns (-1) is allowed among the negative values. The check applies to every
    // kind, not only vanish-at.
    if (args[3] < 0 && args[3] != kNeverReturns) return std::nullopt;
    fault.returnAfterMs = args[3];
    return fault;
}

// Paths are cut to kMaxDevicePathBytes, and texts to 0xFFFF bytes so that Text's 16-bit length can
// hold them.
std::vector<std::uint8_t> EncodeDeviceList(std::span<const DeviceEntry> devices) {
    Writer w;
    w.U16(static_cast<std::uint16_t>(devices.size()));
    for (const auto& d : devices) {
        w.Text(d.path.substr(0, kMaxDevicePathBytes));
        w.Text(d.text.substr(0, 0xFFFF));
        w.U32(d.number1);
        w.U32(d.number2);
        w.U16(d.word1);
        w.U16(d.word2);
    }
    return w.Take();
}

std::optional<std::vector<DeviceEntry>> DecodeDeviceList(std::span<const std::uint8_t> data) {
    Reader r(data);
    std::uint16_t count = 0;
    if (!r.U16(count)) return std::nullopt;
    std::vector<DeviceEntry> devices;
    for (std::uint16_t i = 0; i < count; ++i) {
        DeviceEntry d;
        if (!r.Text(d.path) || !r.Text(d.text) || !r.U32(d.number1) || !r.U32(d.number2) ||
            !r.U16(d.word1) || !r.U16(d.word2))
            return std::nullopt;
        // Paths longer than the encoder would ever write are refused: 511 bytes plus the NUL of
        // the record's path field.
        if (d.path.size() > kMaxDevicePathBytes) return std::nullopt;
        devices.push_back(std::move(d));
    }
    // Bytes after the last entry make the whole list invalid.
    if (!r.AtEnd()) return std::nullopt;
    return devices;
}

namespace {
// Flag bits of a controller entry: bit 0 plugged, bit 1 removed, bit 2 present.
constexpr std::uint8_t kFlagPlugged = 0x01;
constexpr std::uint8_t kFlagRemoved = 0x02;
constexpr std::uint8_t kFlagPresent = 0x04;
}  // namespace

std::vector<std::uint8_t> EncodeControllerList(std::span<const ControllerEntry> controllers) {
    Writer w;
    w.U16(static_cast<std::uint16_t>(controllers.size()));
    for (const auto& c : controllers) {
        w.Text(c.name);
        // A controller that is plugged and present but not removed gets flags 0x05.
        w.U8(static_cast<std::uint8_t>((c.plugged ? kFlagPlugged : 0) | (c.removed ? kFlagRemoved : 0) |
                                       (c.present ? kFlagPresent : 0)));
        w.Text(c.path.substr(0, kMaxDevicePathBytes));
    }
    return w.Take();
}

std::optional<std::vector<ControllerEntry>> DecodeControllerList(std::span<const std::uint8_t> data) {
    Reader r(data);
    std::uint16_t count = 0;
    if (!r.U16(count)) return std::nullopt;
    std::vector<ControllerEntry> controllers;
    for (std::uint16_t i = 0; i < count; ++i) {
        ControllerEntry c;
        std::uint8_t flags = 0;
        if (!r.Text(c.name) || !r.U8(flags) || !r.Text(c.path)) return std::nullopt;
        // Any bit outside the three known flags fails the whole list, so 0x08 is refused.
        if ((flags & ~(kFlagPlugged | kFlagRemoved | kFlagPresent)) != 0) return std::nullopt;
        c.plugged = (flags & kFlagPlugged) != 0;
        c.removed = (flags & kFlagRemoved) != 0;
        c.present = (flags & kFlagPresent) != 0;
        controllers.push_back(std::move(c));
    }
    // As for device lists, trailing bytes are refused.
    if (!r.AtEnd()) return std::nullopt;
    return controllers;
}

}  // namespace overta::service
