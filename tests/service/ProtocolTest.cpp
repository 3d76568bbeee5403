/*
 * Tests the service protocol's op table and its encoders and decoders for requests, replies,
 * reports, device lists, controller lists and fault arguments. Each message kind is checked
 * against an exact byte layout or by a round trip through its encoder and decoder. Most decoders
 * are also fed every prefix of a good message and must refuse each one. An encoder signals a
 * message it cannot send by returning an empty byte vector, which the tests check directly.
 */
#include "sim/service/Protocol.h"

#include <gtest/gtest.h>

#include <set>

namespace overta::service {
namespace {

using Bytes = std::vector<std::uint8_t>;

TEST(ProtocolOps, CodesAndNamesAreUnique) {
    std::set<std::uint16_t> codes;
    std::set<std::string_view> names;
    for (const auto& spec : AllOps()) {
        // insert reports false in .second when the value is already present, so a duplicate code
        // or name fails here and prints the op's name.
        EXPECT_TRUE(codes.insert(static_cast<std::uint16_t>(spec.op)).second) << spec.name;
        EXPECT_TRUE(names.insert(spec.name).second) << spec.name;
        // Compared by address: both lookups must return the very entry that AllOps yields, not a
        // copy of it.
        EXPECT_EQ(FindOp(static_cast<std::uint16_t>(spec.op)), &spec);
        EXPECT_EQ(FindOpByName(spec.name), &spec);
        EXPECT_LE(spec.argCount, kMaxArgs);
    }
    // Neither 0 nor 0xFFFF is the code of any op.
    EXPECT_EQ(FindOp(0), nullptr);
    EXPECT_EQ(FindOp(0xFFFF), nullptr);
}

TEST(ProtocolRequest, EncodesByteByByteLittleEndian) {
    Request request{Op::DevIAPWriteBlock, {0x12, 0x34, 32, -1}, {0xAA, 0xBB}};
    // Traced layout: kind byte 0x01, the op code in two little-endian bytes, argument count 4,
    // each argument in four little-endian bytes (-1 becomes FF FF FF FF), then data length 2 in
    // two bytes and the data itself, 24 bytes in all.
    const Bytes expected{0x01, 71, 0,  4,    0x12, 0, 0, 0, 0x34, 0, 0, 0, 32, 0, 0,
                         0,    0xFF, 0xFF, 0xFF, 0xFF, 2, 0, 0xAA, 0xBB};
    EXPECT_EQ(EncodeRequest(request), expected);
    EXPECT_EQ(DecodeRequest(expected), request);
}

TEST(ProtocolRequest, RoundTripsEveryOp) {
    for (const auto& spec : AllOps()) {
        Request request{spec.op, {}, {}};
        // i is promoted to int, so the first argument is -7 and negative values are covered; the
        // fourth is 2993.
        for (std::uint8_t i = 0; i < spec.argCount; ++i) request.args.push_back(i * 1000 - 7);
        // Data is given only where the op takes it, since the decoder refuses data on any other
        // op.
        if (spec.takesData) request.data = Bytes(40, 0x5A);
        EXPECT_EQ(DecodeRequest(EncodeRequest(request)), request) << spec.name;
    }
}

TEST(ProtocolRequest, RefusesMalformedMessages) {
    // Fourteen bytes: kind, two op bytes, count 2, eight argument bytes, and a zero data length in
    // the last two bytes.
    const Bytes good = EncodeRequest({Op::DevWriteParameter, {5, 0x1234}, {}});
    ASSERT_TRUE(DecodeRequest(good).has_value());

    struct Case {
        const char* what;
        Bytes message;
    };
    // Copies the good message with one byte replaced; offsets 0, 1 and 3 are the kind, the op's
    // low byte and the argument count.
    auto with = [&](std::size_t at, std::uint8_t value) {
        Bytes b = good;
        b[at] = value;
        return b;
    };
    Bytes trailing = good;
    trailing.push_back(0);
    Bytes dataOnNoDataOp = EncodeRequest({Op::DevWriteParameter, {5, 0x1234}, {}});
    // Sets the low byte of the data length to 1 and appends that one byte, so the length is
    // consistent and only the op's lack of data is at fault.
    dataOnNoDataOp[dataOnNoDataOp.size() - 2] = 1;
    dataOnNoDataOp.push_back(0x77);
    Bytes longData = EncodeRequest({Op::DevIAPWriteBlock, {0, 0, 32, 0}, Bytes(4, 1)});
    // size - 6 is the low byte of the data length, which the four data bytes follow.
    longData[longData.size() - 6] = 5;  // claims 5 data bytes, carries 4

    const Case cases[] = {
        {"empty", {}},
        {"kind only", {0x01}},
        {"reply kind", with(0, 0x02)},
        {"unknown kind", with(0, 0x7F)},
        {"unknown op", with(1, 0xEE)},
        {"argument count differs from the op's", with(3, 3)},
        {"argument count beyond the limit", with(3, 200)},
        {"trailing byte", trailing},
        {"data on an op without data", dataOnNoDataOp},
        {"data length past the end", longData},
    };
    for (const auto& c : cases) EXPECT_FALSE(DecodeRequest(c.message).has_value()) << c.what;
    // Every cut of a good message is refused.
    for (std::size_t n = 0; n < good.size(); ++n)
        EXPECT_FALSE(DecodeRequest(std::span(good).first(n)).has_value()) << "cut at " << n;
}

TEST(ProtocolRequest, EncoderRefusesWhatCannotBeSent) {
    // One byte over kMaxData is enough for the encoder to return an empty vector instead of a
    // message.
    EXPECT_TRUE(EncodeRequest({Op::DevIAPWriteBlock, {0, 0, 0, 0}, Bytes(kMaxData + 1)}).empty());
    // kMaxArgs + 1 zero arguments are refused on their count alone.
    EXPECT_TRUE(EncodeRequest({Op::DevMCUReset, std::vector<std::int32_t>(kMaxArgs + 1), {}}).empty());
}

TEST(ProtocolReply, RoundTripsAndRefusesCuts) {
    const Reply reply{Op::KV8350ReadSection, Status::Ok, -2, {1, 2, 3}};
    const Bytes bytes = EncodeReply(reply);
    // Reply layout: kind 0x02, the op code in two little-endian bytes, one status byte (0 here),
    // the result -2 as FE FF FF FF, data length 3 in two bytes, then the data.
    const Bytes expected{0x02, 180, 0, 0, 0xFE, 0xFF, 0xFF, 0xFF, 3, 0, 1, 2, 3};
    EXPECT_EQ(bytes, expected);
    EXPECT_EQ(DecodeReply(bytes), reply);
    for (std::size_t n = 0; n < bytes.size(); ++n)
        EXPECT_FALSE(DecodeReply(std::span(bytes).first(n)).has_value()) << "cut at " << n;
    Bytes badStatus = bytes;
    // Byte 3 is the status; a value that names no status makes the whole reply refused.
    badStatus[3] = 0x40;
    EXPECT_FALSE(DecodeReply(badStatus).has_value());
    // A report starts with kind 0x03, so the reply decoder refuses it.
    EXPECT_FALSE(DecodeReply(EncodeReport(Bytes{1, 2})).has_value());
    EXPECT_TRUE(EncodeReply({Op::ControlShow, Status::Ok, 0, Bytes(kMaxData + 1)}).empty());
}

TEST(ProtocolReport, RoundTripsAndRefusesCuts) {
    Bytes report(64);
    for (std::size_t i = 0; i < report.size(); ++i) report[i] = static_cast<std::uint8_t>(i * 3);
    const Bytes bytes = EncodeReport(report);
    // A report has a three-byte header: kind 0x03 and the report's length in two little-endian
    // bytes, here 64 then 0.
    ASSERT_EQ(bytes.size(), 3 + report.size());
    EXPECT_EQ(bytes[0], 0x03);
    EXPECT_EQ(bytes[1], 64);
    EXPECT_EQ(bytes[2], 0);
    EXPECT_EQ(DecodeReport(bytes), report);
    EXPECT_EQ(KindOf(bytes), MessageKind::Report);
    for (std::size_t n = 0; n < bytes.size(); ++n)
        EXPECT_FALSE(DecodeReport(std::span(bytes).first(n)).has_value()) << "cut at " << n;
    // KindOf needs at least one byte, and 0x09 is none of the kinds.
    EXPECT_FALSE(KindOf(Bytes{}).has_value());
    EXPECT_FALSE(KindOf(Bytes{0x09}).has_value());
}

TEST(ProtocolDeviceList, RoundTripsAndRefusesDamage) {
    const std::vector<DeviceEntry> devices{
        {"\\\\?\\hid#vid_0eef&pid_c002&col01#7&1", "oVerta 6810", 0x0EEF, 0xC002, 0x0100, 0x6810},
        {"\\\\?\\hid#vid_0eef&pid_c002&col02#7&1", "", 1, 2, 3, 4},
    };
    const Bytes bytes = EncodeDeviceList(devices);
    EXPECT_EQ(DecodeDeviceList(bytes), devices);
    // An empty list encodes to a message that decodes to an empty vector, not to a refusal.
    EXPECT_EQ(DecodeDeviceList(EncodeDeviceList({})), std::vector<DeviceEntry>{});
    for (std::size_t n = 0; n < bytes.size(); ++n)
        EXPECT_FALSE(DecodeDeviceList(std::span(bytes).first(n)).has_value()) << "cut at " << n;
    Bytes trailing = bytes;
    trailing.push_back(0);
    EXPECT_FALSE(DecodeDeviceList(trailing).has_value());

    // A path longer than the record can hold is cut by the encoder and
    // refused by the decoder.
    const std::string longPath(600, 'p');
    auto decoded = DecodeDeviceList(EncodeDeviceList(std::vector<DeviceEntry>{{longPath, "", 0, 0, 0, 0}}));
    ASSERT_TRUE(decoded.has_value());
    EXPECT_EQ((*decoded)[0].path.size(), 511u);  // the 512-byte path field of a device record keeps its NUL
    Bytes forged{1, 0, 0x00, 0x02};  // one entry, path length 512
    forged.resize(forged.size() + 512, 'p');
    forged.insert(forged.end(), {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    // A path of 512 bytes is one more than the 511 the encoder keeps, leaving no room for the
    // field's NUL, so the decoder refuses it.
    EXPECT_FALSE(DecodeDeviceList(forged).has_value());
}

TEST(ProtocolControllerList, RoundTripsFlags) {
    const std::vector<ControllerEntry> controllers{
        {"a", true, false, true, "hid#vid_0eef&col01"},
        {"b", false, true, false, ""},
    };
    const Bytes bytes = EncodeControllerList(controllers);
    EXPECT_EQ(DecodeControllerList(bytes), controllers);
    Bytes badFlags = bytes;
    badFlags[2 + 2 + 1] = 0x80;  // count, name length, name, flags
    // The three booleans travel in one flags byte; a bit outside them makes the whole list
    // refused.
    EXPECT_FALSE(DecodeControllerList(badFlags).has_value());
    for (std::size_t n = 0; n < bytes.size(); ++n)
        EXPECT_FALSE(DecodeControllerList(std::span(bytes).first(n)).has_value()) << "cut at " << n;
}

}  // namespace
}  // namespace overta::service

namespace overta::service {
namespace {

TEST(ProtocolFault, ArgumentsRoundTripAndBadOnesAreRefused) {
    const FaultRequest faults[] = {
        {FaultKindCode::FailAlways, 0, 0, kNeverReturns},
        {FaultKindCode::FailNext, static_cast<std::uint16_t>(Op::DevIAPWriteBlock), 3, kNeverReturns},
        {FaultKindCode::VanishAt, static_cast<std::uint16_t>(Op::DevIAPWriteBlock), 100, 2000},
        {FaultKindCode::ClearAll, 0, 0, kNeverReturns},
    };
    // Each fault comes back unchanged through FaultArgs and FaultFromArgs, both with kNeverReturns
    // and with a return time of 2000.
    for (const auto& f : faults) EXPECT_EQ(FaultFromArgs(FaultArgs(f)), f);

    // Each list breaks one rule: it has no arguments, three instead of four, or one field out of
    // range as marked.
    const std::vector<std::int32_t> bad[] = {
        {},
        {0, 0, 0},
        {9, 0, 0, -1},                                               // unknown kind
        {0, 9999, 0, -1},                                            // unknown op code
        {0, static_cast<std::int32_t>(Op::ControlReset), 0, -1},      // a control op is no device operation
        {1, 0, -5, -1},                                              // negative count
        {3, 0, 1, -2},                                               // negative return time
    };
    // On failure only the argument count is printed, which tells the first two cases apart.
    for (const auto& args : bad) EXPECT_FALSE(FaultFromArgs(args).has_value()) << args.size();
}

}  // namespace
}  // namespace overta::service
