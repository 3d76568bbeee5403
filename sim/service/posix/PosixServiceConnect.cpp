/*
 * Opens a channel to ovsim on POSIX: an address with the TCP scheme gives a framed stream channel,
 * any other a packet-socket channel, and nullptr when connecting fails.
 */
#include "sim/service/MessageChannel.h"

#include "sim/service/ServiceAddress.h"
#include "sim/service/StreamChannel.h"
#include "sim/service/posix/SeqPacketChannel.h"

namespace overta::service {

std::unique_ptr<MessageChannel> ConnectChannel(const std::string& address) {
    if (address.starts_with(kTcpScheme)) {
        auto endpoint = TcpEndpointOf(address);
        // A TCP address whose endpoint cannot be read gives nullptr; it never falls back to the
        // packet socket.
        if (!endpoint) return nullptr;
        TcpSocket socket = TcpSocket::Connect(*endpoint);
        if (!socket.Valid()) return nullptr;
        return std::make_unique<StreamChannel>(std::move(socket));
    }
    SeqPacket socket = SeqPacket::Connect(address);
    if (!socket.Valid()) return nullptr;
    return std::make_unique<SeqPacketChannel>(std::move(socket));
}

}  // namespace overta::service
