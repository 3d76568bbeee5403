#include "sim/service/MessageChannel.h"

#include "sim/service/ServiceAddress.h"
#include "sim/service/StreamChannel.h"

namespace overta::service {

// Windows has no packet sockets of the Unix kind: ovsim is reached over the
// loopback only, and any other address reaches nothing.
std::unique_ptr<MessageChannel> ConnectChannel(const std::string& address) {
    auto endpoint = TcpEndpointOf(address);
    if (!endpoint) return nullptr;
    TcpSocket socket = TcpSocket::Connect(*endpoint);
    if (!socket.Valid()) return nullptr;
    return std::make_unique<StreamChannel>(std::move(socket));
}

std::string DefaultSocketPath() { return {}; }

}  // namespace overta::service
