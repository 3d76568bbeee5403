// The frames of the stream transport: messages whole and in order whatever
// pieces the stream delivers them in, and a frame that announces an empty or
// oversized message refused without losing step.
#include "sim/service/MessageFrame.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <vector>

#include "sim/service/Protocol.h"

namespace overta::service {
namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes Message(std::size_t size, std::uint8_t seed) {
    Bytes m(size);
    std::iota(m.begin(), m.end(), seed);
    return m;
}

Bytes Header(std::uint32_t length) {
    return {static_cast<std::uint8_t>(length), static_cast<std::uint8_t>(length >> 8),
            static_cast<std::uint8_t>(length >> 16), static_cast<std::uint8_t>(length >> 24)};
}

Bytes Concat(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
}

// What the reader makes of `stream` fed in pieces of `piece` bytes: the
// messages in order, with an empty entry for each refusal.
std::vector<Bytes> ReadAll(const Bytes& stream, std::size_t piece) {
    FrameReader reader;
    std::vector<Bytes> out;
    Bytes message;
    auto drain = [&] {
        for (;;) {
            const auto result = reader.Next(message);
            if (result == FrameReader::Result::NeedMore) {
                EXPECT_FALSE(reader.Ready());
                return;
            }
            out.push_back(result == FrameReader::Result::Message ? message : Bytes{});
        }
    };
    for (std::size_t at = 0; at < stream.size(); at += piece) {
        const std::size_t n = std::min(piece, stream.size() - at);
        reader.Feed(std::span(stream).subspan(at, n));
        drain();
    }
    return out;
}

TEST(MessageFrame, EncodesTheLengthLittleEndianBeforeTheBytes) {
    EXPECT_EQ(EncodeFrame(Bytes{0xAA, 0xBB, 0xCC}), (Bytes{0x03, 0x00, 0x00, 0x00, 0xAA, 0xBB, 0xCC}));
    const Bytes largest = Message(kMaxMessageBytes, 7);
    EXPECT_EQ(EncodeFrame(largest), Concat({Header(kMaxMessageBytes), largest}));
    // Never cut, never empty.
    EXPECT_TRUE(EncodeFrame(Message(kMaxMessageBytes + 1, 7)).empty());
    EXPECT_TRUE(EncodeFrame(Bytes{}).empty());
}

TEST(MessageFrame, MessagesComeOutWholeAndInOrderFromPiecesOfAnySize) {
    const Bytes a = Message(1, 1), b = Message(300, 2), c = Message(kMaxMessageBytes, 3), d = Message(10, 4);
    const Bytes stream = Concat({EncodeFrame(a), EncodeFrame(b), EncodeFrame(c), EncodeFrame(d)});
    // One byte at a time (a header split anywhere), odd sizes that cut
    // headers and bodies alike, and the whole stream at once.
    for (std::size_t piece : {std::size_t{1}, std::size_t{3}, std::size_t{5}, std::size_t{4097}, stream.size()}) {
        SCOPED_TRACE("pieces of " + std::to_string(piece));
        EXPECT_EQ(ReadAll(stream, piece), (std::vector<Bytes>{a, b, c, d}));
    }
}

TEST(MessageFrame, EmptyAndOversizedFramesAreRefusedAndTheNextMessageIsRead) {
    const Bytes after = Message(5, 9);
    const Bytes refused{};  // how ReadAll lists a refusal
    struct Case {
        const char* what;
        Bytes stream;
        std::vector<Bytes> read;
    };
    const Case cases[] = {
        {"an empty frame", Concat({Header(0), EncodeFrame(after)}), {refused, after}},
        {"one byte too long", Concat({Header(kMaxMessageBytes + 1), Message(kMaxMessageBytes + 1, 0), EncodeFrame(after)}),
         {refused, after}},
        // The largest length a header can hold: everything sent after it
        // belongs to it, the message after it is never reached.
        {"4 GiB announced", Concat({Header(0xFFFFFFFF), EncodeFrame(after)}), {refused}},
    };
    for (const auto& c : cases) {
        for (std::size_t piece : {std::size_t{1}, std::size_t{7}, c.stream.size()}) {
            SCOPED_TRACE(std::string(c.what) + ", pieces of " + std::to_string(piece));
            EXPECT_EQ(ReadAll(c.stream, piece), c.read);
        }
    }
}

TEST(MessageFrame, TheBodyOfARefusedFrameIsNeverReadAsFrames) {
    // Its bytes are dropped as they come (a peer announcing 4 GiB cannot
    // make the reader store them), whatever they look like.
    FrameReader reader;
    Bytes message;
    reader.Feed(Header(0xFFFFFFF0));
    EXPECT_TRUE(reader.Ready());
    EXPECT_EQ(reader.Next(message), FrameReader::Result::Refused);
    for (int i = 0; i < 64; ++i) reader.Feed(Message(64 * 1024, 0));
    EXPECT_FALSE(reader.Ready());
    EXPECT_EQ(reader.Next(message), FrameReader::Result::NeedMore);
}

}  // namespace
}  // namespace overta::service
