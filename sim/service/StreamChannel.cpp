#include "sim/service/StreamChannel.h"

namespace overta::service {
namespace {

// One read takes what a reply with a full data field needs, or all that is
// queued when that is less.
constexpr std::size_t kReadChunkBytes = 64 * 1024;

}  // namespace

bool StreamChannel::Send(std::span<const std::uint8_t> message, bool wait) {
    const auto frame = EncodeFrame(message);
    if (frame.empty()) return false;
    switch (socket_.SendAll(frame, wait)) {
        case TcpSocket::SendResult::Sent: return true;
        case TcpSocket::SendResult::Full: return false;
        case TcpSocket::SendResult::Failed: break;
    }
    // Part of a frame may be out: nothing after it could be read in step, so
    // the connection ends here and the other side sees it end.
    socket_.Shutdown();
    return false;
}

MessageChannel::RecvStatus StreamChannel::Take(std::vector<std::uint8_t>& message) {
    switch (reader_.Next(message)) {
        case FrameReader::Result::Message: return RecvStatus::Message;
        case FrameReader::Result::Refused: message.clear(); return RecvStatus::Error;
        case FrameReader::Result::NeedMore: break;
    }
    return RecvStatus::Pending;
}

MessageChannel::RecvStatus StreamChannel::Fill(bool wait) {
    chunk_.resize(kReadChunkBytes);
    const long n = socket_.ReceiveSome(chunk_, wait);
    if (n == TcpSocket::kWouldBlock) return RecvStatus::Pending;
    if (n == 0) return RecvStatus::Closed;
    if (n < 0) return RecvStatus::Error;
    reader_.Feed(std::span(chunk_).first(static_cast<std::size_t>(n)));
    return RecvStatus::Message;
}

MessageChannel::RecvStatus StreamChannel::Receive(std::vector<std::uint8_t>& message) {
    for (;;) {
        if (auto status = Take(message); status != RecvStatus::Pending) return status;
        if (auto status = Fill(true); status != RecvStatus::Message) {
            message.clear();
            return status;
        }
    }
}

MessageChannel::RecvStatus StreamChannel::ReceiveReady(std::vector<std::uint8_t>& message) {
    if (reader_.Ready()) return Take(message);
    if (auto status = Fill(false); status != RecvStatus::Message) {
        message.clear();
        return status;
    }
    return Take(message);
}

}  // namespace overta::service
