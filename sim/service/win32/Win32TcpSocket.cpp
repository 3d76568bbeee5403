/*
 * The Windows calls behind TcpSocket: Winsock is started at the first connect, sockets are made
 * non-inheritable with no-delay set, sends block until the whole buffer is out, and a non-waiting
 * receive first polls readability with a zero-timeout select.
 */
#include "sim/service/TcpSocket.h"

#include <winsock2.h>
#include <ws2tcpip.h>

namespace overta::service {
namespace {

// Windows sockets are started once per process, at the first socket, and
// never stopped: a report reader may still be in a call when the process
// ends.
bool SocketsStarted() {
    // The function-local static runs WSAStartup once even when first calls race; a failure is
    // remembered, and every later Connect returns invalid.
    static const bool started = [] {
        WSADATA data;
        return ::WSAStartup(MAKEWORD(2, 2), &data) == 0;
    }();
    return started;
}

SOCKET AsSocket(TcpSocket::Handle handle) { return static_cast<SOCKET>(handle); }

}  // namespace

void TcpSocket::Close() {
    if (handle_ != kNone) ::closesocket(AsSocket(handle_));
    handle_ = kNone;
}

void TcpSocket::Shutdown() {
    if (handle_ != kNone) ::shutdown(AsSocket(handle_), SD_BOTH);
}

TcpSocket TcpSocket::Connect(const TcpEndpoint& endpoint) {
    if (!SocketsStarted()) return {};
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = ::htons(endpoint.port);
    if (::inet_pton(AF_INET, endpoint.host.c_str(), &address.sin_addr) != 1) return {};
    const SOCKET s = ::WSASocketW(AF_INET, SOCK_STREAM, IPPROTO_TCP, nullptr, 0, WSA_FLAG_NO_HANDLE_INHERIT);
    if (s == INVALID_SOCKET) return {};
    // Owning the socket before connecting lets a failed connect close it on return.
    TcpSocket socket(static_cast<Handle>(s));
    if (::connect(s, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) return {};
    BOOL one = TRUE;
    ::setsockopt(s, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&one), sizeof one);
    return socket;
}

void TcpSocket::SetSendTimeout(int milliseconds) {
    // Windows takes the send timeout as a DWORD of milliseconds, not as a timeval.
    const DWORD timeout = static_cast<DWORD>(milliseconds);
    ::setsockopt(AsSocket(handle_), SOL_SOCKET, SO_SNDTIMEO, reinterpret_cast<const char*>(&timeout), sizeof timeout);
}

// The wait flag is ignored, so Full is never returned here.
TcpSocket::SendResult TcpSocket::SendAll(std::span<const std::uint8_t> bytes, bool) {
    if (handle_ == kNone) return SendResult::Failed;
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        const int n = ::send(AsSocket(handle_), reinterpret_cast<const char*>(bytes.data() + sent),
                             static_cast<int>(bytes.size() - sent), 0);
        if (n == SOCKET_ERROR) return SendResult::Failed;
        sent += static_cast<std::size_t>(n);
    }
    return SendResult::Sent;
}

long TcpSocket::ReceiveSome(std::span<std::uint8_t> buffer, bool wait) {
    if (handle_ == kNone) return -1;
    if (!wait) {
        fd_set readable;
        FD_ZERO(&readable);
        FD_SET(AsSocket(handle_), &readable);
        timeval now{0, 0};
        // A zero timeout makes select only poll; no ready socket means nothing to read now.
        if (::select(0, &readable, nullptr, nullptr, &now) == 0) return kWouldBlock;
    }
    const int n = ::recv(AsSocket(handle_), reinterpret_cast<char*>(buffer.data()), static_cast<int>(buffer.size()), 0);
    if (n == SOCKET_ERROR) {
        const int error = ::WSAGetLastError();
        // Reset, aborted or shut-down connections read as end of stream, like a closed peer.
        return (error == WSAECONNRESET || error == WSAECONNABORTED || error == WSAESHUTDOWN) ? 0 : -1;
    }
    return n;
}

}  // namespace overta::service
