/*
 * The POSIX calls behind TcpSocket and TcpListener: connecting to an IPv4 endpoint, sending a
 * whole buffer, reading what is there, and listening on and accepting from a bound port. Connect
 * and Accept both set no-delay on the new socket, so small writes leave at once. Each blocking
 * call is retried when a signal interrupts it, and a handle of kNone makes send and receive fail
 * at once.
 */
#include "sim/service/TcpSocket.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include "sim/service/posix/TcpListener.h"

namespace overta::service {
namespace {

// Only dotted IPv4 text is accepted: a host name or an IPv6 address makes inet_pton return
// something other than 1, and the caller gets an invalid socket or a failed listen.
bool FillTcpAddress(const TcpEndpoint& endpoint, sockaddr_in& address) {
    address = {};
    address.sin_family = AF_INET;
    address.sin_port = htons(endpoint.port);
    return ::inet_pton(AF_INET, endpoint.host.c_str(), &address.sin_addr) == 1;
}

void SetNoDelay(int fd) {
    int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
}

}  // namespace

void TcpSocket::Close() {
    if (handle_ != kNone) ::close(static_cast<int>(handle_));
    handle_ = kNone;
}

void TcpSocket::Shutdown() {
    if (handle_ != kNone) ::shutdown(static_cast<int>(handle_), SHUT_RDWR);
}

TcpSocket TcpSocket::Connect(const TcpEndpoint& endpoint) {
    sockaddr_in address;
    if (!FillTcpAddress(endpoint, address)) return {};
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return {};
    // Wrapping the fd before connecting means every early return below closes it through the
    // destructor.
    TcpSocket s(fd);
    int rc;
    do {
        rc = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
    } while (rc != 0 && errno == EINTR);
    if (rc != 0) return {};
    SetNoDelay(fd);
    return s;
}

void TcpSocket::SetSendTimeout(int milliseconds) {
    // Splits milliseconds into seconds and microseconds: 2500 becomes {2, 500000}.
    timeval tv{milliseconds / 1000, (milliseconds % 1000) * 1000};
    ::setsockopt(static_cast<int>(handle_), SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
}

TcpSocket::SendResult TcpSocket::SendAll(std::span<const std::uint8_t> bytes, bool wait) {
    if (handle_ == kNone) return SendResult::Failed;
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        // MSG_NOSIGNAL keeps a vanished peer from raising SIGPIPE; MSG_DONTWAIT is used only on
        // the first send, so once any byte is out the rest blocks and a frame is never left half
        // sent.
        const int flags = MSG_NOSIGNAL | (!wait && sent == 0 ? MSG_DONTWAIT : 0);
        const ssize_t n = ::send(static_cast<int>(handle_), bytes.data() + sent, bytes.size() - sent, flags);
        if (n < 0) {
            if (errno == EINTR) continue;
            // Full is possible only before any byte has left; the same error later is a failure.
            if (sent == 0 && !wait && (errno == EAGAIN || errno == EWOULDBLOCK)) return SendResult::Full;
            return SendResult::Failed;
        }
        sent += static_cast<std::size_t>(n);
    }
    return SendResult::Sent;
}

long TcpSocket::ReceiveSome(std::span<std::uint8_t> buffer, bool wait) {
    if (handle_ == kNone) return -1;
    ssize_t n;
    do {
        n = ::recv(static_cast<int>(handle_), buffer.data(), buffer.size(), wait ? 0 : MSG_DONTWAIT);
    } while (n < 0 && errno == EINTR);
    if (n < 0) {
        if (!wait && (errno == EAGAIN || errno == EWOULDBLOCK)) return kWouldBlock;
        // A reset or broken connection counts as end of stream, so StreamChannel reports Closed
        // rather than Error.
        return (errno == ECONNRESET || errno == EPIPE) ? 0 : -1;
    }
    return static_cast<long>(n);
}

// ---- listening (ovsim itself runs on Linux only) ----

TcpListener::~TcpListener() {
    if (fd_ >= 0) ::close(fd_);
}

std::unique_ptr<TcpListener> TcpListener::Listen(const TcpEndpoint& endpoint, std::string* error) {
    auto fail = [&](const std::string& why) -> std::unique_ptr<TcpListener> {
        if (error != nullptr) *error = "TCP listener on " + endpoint.host + ":" + std::to_string(endpoint.port) + ": " + why;
        return nullptr;
    };
    sockaddr_in address;
    if (!FillTcpAddress(endpoint, address)) return fail("not an IPv4 address");
    auto listener = std::unique_ptr<TcpListener>(new TcpListener);
    listener->fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listener->fd_ < 0) return fail(std::string("socket: ") + std::strerror(errno));
    // A port of a server that just ended is free again at once.
    int one = 1;
    ::setsockopt(listener->fd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    if (::bind(listener->fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
        return fail(std::string("bind: ") + std::strerror(errno));
    if (::listen(listener->fd_, 64) != 0) return fail(std::string("listen: ") + std::strerror(errno));
    sockaddr_in bound{};
    socklen_t length = sizeof bound;
    if (::getsockname(listener->fd_, reinterpret_cast<sockaddr*>(&bound), &length) != 0)
        return fail(std::string("getsockname: ") + std::strerror(errno));
    // With port 0 the kernel picks the port, and getsockname reads it back so Endpoint() gives the
    // port really bound.
    listener->endpoint_ = TcpEndpoint{endpoint.host, ntohs(bound.sin_port)};
    return listener;
}

TcpSocket TcpListener::Accept() const {
    int fd;
    do {
        fd = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return {};
    SetNoDelay(fd);
    return TcpSocket(fd);
}

}  // namespace overta::service
