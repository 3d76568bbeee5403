// Message boundaries on a byte stream (the TCP form of the ovsim transport):
// every message travels as its length, 4 bytes little-endian, followed by
// that many bytes. A Unix SOCK_SEQPACKET socket keeps boundaries by itself;
// a stream does not, so both sides agree on this frame instead.
//
// The rules match what the packet socket gives: a message is whole or not at
// all. A sender refuses an empty message or one longer than kMaxMessageBytes
// rather than cut it. A receiver refuses a frame that announces such a length
// and stays in step: an empty frame costs its header, an oversized one is
// skipped byte by byte as it arrives (never stored), and the message after it
// is read as usual.
//
// Pure code: bytes in, messages out; the sockets live elsewhere.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace overta::service {

constexpr std::size_t kFrameHeaderBytes = 4;

// The frame of `message`; empty when the message is empty or longer than
// kMaxMessageBytes.
std::vector<std::uint8_t> EncodeFrame(std::span<const std::uint8_t> message);

// Collects the bytes of a stream as they come, in pieces of any size, and
// hands out whole messages in order.
class FrameReader {
public:
    enum class Result {
        Message,   // `message` holds the next whole message
        NeedMore,  // no whole message yet
        Refused,   // a frame with an empty or oversized length was dropped
    };

    void Feed(std::span<const std::uint8_t> bytes);
    Result Next(std::vector<std::uint8_t>& message);
    // Next would give a message or a refusal without more bytes.
    bool Ready() const;

private:
    std::size_t Buffered() const { return buffer_.size() - start_; }
    void Consume(std::size_t n);

    std::vector<std::uint8_t> buffer_;
    std::size_t start_ = 0;       // bytes before it are used up
    std::uint64_t skipping_ = 0;  // bytes of an oversized frame still to drop
};

}  // namespace overta::service
