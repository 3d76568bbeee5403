// The packet form of a MessageChannel: a Unix SOCK_SEQPACKET socket, which
// keeps message boundaries by itself.
#pragma once

#include "sim/service/MessageChannel.h"
#include "sim/service/SeqPacket.h"

namespace overta::service {

class SeqPacketChannel final : public MessageChannel {
public:
    explicit SeqPacketChannel(SeqPacket socket) : socket_(std::move(socket)) {}

    bool Send(std::span<const std::uint8_t> message, bool wait = true) override { return socket_.Send(message, wait); }
    RecvStatus Receive(std::vector<std::uint8_t>& message) override { return socket_.Receive(message); }
    // One message per readable event: the socket never holds part of one.
    RecvStatus ReceiveReady(std::vector<std::uint8_t>& message) override { return socket_.Receive(message); }
    bool Ready() const override { return false; }
    void Shutdown() override { socket_.Shutdown(); }
    void SetSendTimeout(int milliseconds) override { socket_.SetSendTimeout(milliseconds); }

    int Fd() const { return socket_.Fd(); }

private:
    SeqPacket socket_;
};

}  // namespace overta::service
