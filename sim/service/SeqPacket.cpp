/*
 * Wraps a Unix SOCK_SEQPACKET socket descriptor in a move-only owner that closes it when
 * destroyed. Connect, Listen and Accept each build a new owner, and an invalid one (descriptor -1)
 * stands for failure. Send and Receive move whole messages, retrying system calls that a signal
 * interrupts. Receive reads into one buffer per thread and copies out only the bytes that arrived.
 * Listen removes a leftover socket file only after a Connect to it fails, so a live server on the
 * same path is left alone.
 */
#include "sim/service/SeqPacket.h"

#include "sim/service/Protocol.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sys/socket.h>
#include <sys/time.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

namespace overta::service {
namespace {

// The address is zeroed first so the path copied after it is always NUL-terminated; the size test
// keeps one byte free for that terminator, so Linux's 108-byte sun_path takes paths of at most 107
// characters.
bool FillAddress(const std::string& path, sockaddr_un& addr) {
    std::memset(&addr, 0, sizeof addr);
    addr.sun_family = AF_UNIX;
    if (path.empty() || path.size() >= sizeof addr.sun_path) return false;
    std::memcpy(addr.sun_path, path.data(), path.size());
    return true;
}

}  // namespace

std::string DefaultSocketPath() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    // An unset or empty runtime directory falls back to a per-user name in /tmp, so two users on
    // one machine get different sockets.
    if (runtime != nullptr && runtime[0] != '\0') return std::string(runtime) + "/ovsim.sock";
    return "/tmp/ovsim-" + std::to_string(::getuid()) + ".sock";
}

SeqPacket::~SeqPacket() { Close(); }

// The source is left at -1 so that only one object closes the descriptor.
SeqPacket::SeqPacket(SeqPacket&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }

SeqPacket& SeqPacket::operator=(SeqPacket&& other) noexcept {
    if (this != &other) {
        Close();
        fd_ = other.fd_;
        other.fd_ = -1;
    }
    return *this;
}

void SeqPacket::Close() {
    if (fd_ >= 0) ::close(fd_);
    // Resetting to -1 makes a second Close, or the destructor after Close, do nothing.
    fd_ = -1;
}

void SeqPacket::Shutdown() {
    if (fd_ >= 0) ::shutdown(fd_, SHUT_RDWR);
}

SeqPacket SeqPacket::Connect(const std::string& path) {
    sockaddr_un addr;
    // A default-constructed SeqPacket is the invalid result.
    if (!FillAddress(path, addr)) return {};
    int fd = ::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
    if (fd < 0) return {};
    // Owning the descriptor from here means the early return below closes it.
    SeqPacket s(fd);
    int rc;
    do {
        rc = ::connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr);
    } while (rc != 0 && errno == EINTR);
    if (rc != 0) return {};
    return s;
}

SeqPacket SeqPacket::Listen(const std::string& path, std::string* error) {
    sockaddr_un addr;
    auto fail = [&](std::string why) {
        if (error != nullptr) *error = std::move(why);
        return SeqPacket{};
    };
    if (!FillAddress(path, addr)) return fail("socket path is empty or too long: " + path);
    // A socket file nobody answers on is what a killed server leaves behind.
    if (::access(path.c_str(), F_OK) == 0) {
        // A socket that still accepts a connection belongs to a running server; the probe
        // connection is closed again as the temporary is destroyed.
        if (Connect(path).Valid()) return fail("another server is already listening on " + path);
        ::unlink(path.c_str());
    }
    int fd = ::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
    if (fd < 0) return fail(std::string("socket: ") + std::strerror(errno));
    SeqPacket s(fd);
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0)
        return fail("bind " + path + ": " + std::strerror(errno));
    // 64 is the backlog of connections waiting for Accept.
    if (::listen(fd, 64) != 0) return fail(std::string("listen: ") + std::strerror(errno));
    return s;
}

SeqPacket SeqPacket::Accept() const {
    int fd;
    do {
        fd = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    // A failed accept4 gives -1, which becomes an invalid SeqPacket.
    return SeqPacket(fd);
}

void SeqPacket::SetSendTimeout(int milliseconds) const {
    // For example 2500 ms becomes 2 s and 500000 µs.
    timeval tv{milliseconds / 1000, (milliseconds % 1000) * 1000};
    ::setsockopt(fd_, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
}

bool SeqPacket::Send(std::span<const std::uint8_t> message, bool wait) const {
    if (fd_ < 0 || message.empty()) return false;
    // MSG_NOSIGNAL turns a closed peer into a failed send instead of SIGPIPE.
    const int flags = MSG_NOSIGNAL | (wait ? 0 : MSG_DONTWAIT);
    ssize_t n;
    do {
        n = ::send(fd_, message.data(), message.size(), flags);
    } while (n < 0 && errno == EINTR);
    // A packet socket sends a message whole or not at all, so anything but the full length is
    // failure.
    return n == static_cast<ssize_t>(message.size());
}

SeqPacket::RecvStatus SeqPacket::Receive(std::vector<std::uint8_t>& message) const {
    if (fd_ < 0) return RecvStatus::Error;
    // One receive buffer per thread: growing `message` to the largest size
    // for every receive would clear 64 KiB per message.
    thread_local std::vector<std::uint8_t> buffer(kMaxMessageBytes);
    ssize_t n;
    do {
        // With MSG_TRUNC, recv returns the packet's real length even when it exceeds the buffer,
        // which is what makes the size check below possible.
        n = ::recv(fd_, buffer.data(), buffer.size(), MSG_TRUNC);
    } while (n < 0 && errno == EINTR);
    if (n == 0) {
        message.clear();
        return RecvStatus::Closed;
    }
    if (n < 0) {
        message.clear();
        // A reset or broken peer counts as a closed connection, not as an error.
        return (errno == ECONNRESET || errno == EPIPE) ? RecvStatus::Closed : RecvStatus::Error;
    }
    if (static_cast<std::size_t>(n) > kMaxMessageBytes) {
        // MSG_TRUNC made recv report the real length: too long for any valid
        // message, and the tail is gone, so refuse it.
        message.clear();
        return RecvStatus::Error;
    }
    message.assign(buffer.begin(), buffer.begin() + n);
    return RecvStatus::Message;
}

}  // namespace overta::service
