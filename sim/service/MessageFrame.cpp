/*
 * Implements the length-prefixed framing described in the header. EncodeFrame writes a 4-byte
 * length and then the message. FrameReader appends every fed piece to buffer_, with start_ marking
 * the first unread byte, and Next removes one frame at a time from the front. skipping_ carries
 * the unread rest of an oversized frame across later Feed calls. Ready makes the same choice as
 * Next without consuming anything.
 */
#include "sim/service/MessageFrame.h"

#include <algorithm>

#include "platform/LittleEndian.h"
#include "sim/service/Protocol.h"

namespace overta::service {

std::vector<std::uint8_t> EncodeFrame(std::span<const std::uint8_t> message) {
    if (message.empty() || message.size() > kMaxMessageBytes) return {};
    std::vector<std::uint8_t> frame(kFrameHeaderBytes + message.size());
    // The length goes in little-endian at offset 0, and the message follows at kFrameHeaderBytes.
    platform::PutU32(frame, 0, static_cast<std::uint32_t>(message.size()));
    std::copy(message.begin(), message.end(), frame.begin() + kFrameHeaderBytes);
    return frame;
}

void FrameReader::Feed(std::span<const std::uint8_t> bytes) {
    // The tail of a refused frame goes before it is ever stored.
    const auto dropped = static_cast<std::size_t>(std::min<std::uint64_t>(skipping_, bytes.size()));
    skipping_ -= dropped;
    bytes = bytes.subspan(dropped);
    if (bytes.empty()) return;
    // Used-up bytes are dropped once they are the larger part, so a long
    // stream of small messages costs no copying per message.
    if (start_ > 0 && start_ >= Buffered()) {
        buffer_.erase(buffer_.begin(), buffer_.begin() + static_cast<std::ptrdiff_t>(start_));
        start_ = 0;
    }
    buffer_.insert(buffer_.end(), bytes.begin(), bytes.end());
}

void FrameReader::Consume(std::size_t n) {
    start_ += n;
    // Once everything is read, the buffer is reset, so start_ does not grow across a stream of
    // whole messages.
    if (start_ == buffer_.size()) {
        buffer_.clear();
        start_ = 0;
    }
}

bool FrameReader::Ready() const {
    if (Buffered() < kFrameHeaderBytes) return false;
    const std::uint32_t length = platform::GetU32(std::span(buffer_).subspan(start_), 0);
    // A length of 0 or above kMaxMessageBytes counts as ready, because Next refuses such a frame
    // at once without waiting for its body.
    if (length == 0 || length > kMaxMessageBytes) return true;
    return Buffered() >= kFrameHeaderBytes + length;
}

FrameReader::Result FrameReader::Next(std::vector<std::uint8_t>& message) {
    if (Buffered() < kFrameHeaderBytes) return Result::NeedMore;
    const std::uint32_t length = platform::GetU32(std::span(buffer_).subspan(start_), 0);
    if (length == 0) {
        Consume(kFrameHeaderBytes);
        return Result::Refused;
    }
    if (length > kMaxMessageBytes) {
        Consume(kFrameHeaderBytes);
        // Only part of an oversized body may be buffered yet. For a length of 100000 with 60 body
        // bytes present, 60 are consumed here and skipping_ becomes 99940 for Feed to drop later.
        const std::size_t here = std::min<std::size_t>(length, Buffered());
        Consume(here);
        skipping_ = length - here;
        return Result::Refused;
    }
    // The header stays in the buffer until the whole body is there; the next call reads it again.
    if (Buffered() < kFrameHeaderBytes + length) return Result::NeedMore;
    const auto first = buffer_.begin() + static_cast<std::ptrdiff_t>(start_ + kFrameHeaderBytes);
    message.assign(first, first + length);
    Consume(kFrameHeaderBytes + length);
    return Result::Message;
}

}  // namespace overta::service
