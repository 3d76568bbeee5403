// The stream form of a MessageChannel: framed messages (MessageFrame.h) on a
// TCP socket. The same code on every system; the socket is the system's.
#pragma once

#include <vector>

#include "sim/service/MessageChannel.h"
#include "sim/service/MessageFrame.h"
#include "sim/service/TcpSocket.h"

namespace overta::service {

class StreamChannel final : public MessageChannel {
public:
    explicit StreamChannel(TcpSocket socket) : socket_(std::move(socket)) {}

    bool Send(std::span<const std::uint8_t> message, bool wait = true) override;
    RecvStatus Receive(std::vector<std::uint8_t>& message) override;
    RecvStatus ReceiveReady(std::vector<std::uint8_t>& message) override;
    bool Ready() const override { return reader_.Ready(); }
    void Shutdown() override { socket_.Shutdown(); }
    void SetSendTimeout(int milliseconds) override { socket_.SetSendTimeout(milliseconds); }

    TcpSocket::Handle Native() const { return socket_.Native(); }

private:
    // One read's worth into the reader: Message when it brought bytes.
    RecvStatus Fill(bool wait);
    RecvStatus Take(std::vector<std::uint8_t>& message);

    TcpSocket socket_;
    FrameReader reader_;
    std::vector<std::uint8_t> chunk_;
};

}  // namespace overta::service
