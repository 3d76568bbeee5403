// Thin RAII wrapper around a Unix SOCK_SEQPACKET socket: one send is one
// message, one receive returns one whole message. A message longer than the
// receive buffer is refused (reported as an error), never silently cut.
// Linux only; clients reach it through MessageChannel (posix/SeqPacketChannel.h).
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "sim/service/MessageChannel.h"  // DefaultSocketPath, RecvStatus

namespace overta::service {

class SeqPacket {
public:
    SeqPacket() = default;
    explicit SeqPacket(int fd) : fd_(fd) {}
    ~SeqPacket();
    SeqPacket(SeqPacket&& other) noexcept;
    SeqPacket& operator=(SeqPacket&& other) noexcept;
    SeqPacket(const SeqPacket&) = delete;
    SeqPacket& operator=(const SeqPacket&) = delete;

    // A connected client socket, or an invalid one when nothing listens there.
    static SeqPacket Connect(const std::string& path);
    // A listening socket bound to `path`. A stale socket file left by a dead
    // server is replaced; one that a live server answers on is not (invalid).
    static SeqPacket Listen(const std::string& path, std::string* error = nullptr);

    bool Valid() const { return fd_ >= 0; }
    int Fd() const { return fd_; }
    void Close();
    // Stops both directions without closing the descriptor, so that a thread
    // blocked in Receive wakes up with end of stream.
    void Shutdown();

    SeqPacket Accept() const;
    // Blocks while the peer's queue is full (up to the send time-out, if one
    // is set); with wait = false a full queue fails at once instead.
    bool Send(std::span<const std::uint8_t> message, bool wait = true) const;
    void SetSendTimeout(int milliseconds) const;

    // Message, Closed or Error (never Pending).
    using RecvStatus = MessageChannel::RecvStatus;
    // Blocks for one message.
    RecvStatus Receive(std::vector<std::uint8_t>& message) const;

private:
    int fd_ = -1;
};

}  // namespace overta::service
