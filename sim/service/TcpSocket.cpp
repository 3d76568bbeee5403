// What a TCP socket does the same on every system: owning its handle. The
// calls on it are the system's (posix/, win32/).
#include "sim/service/TcpSocket.h"

namespace overta::service {

TcpSocket::TcpSocket(Handle handle) : handle_(handle) {}

TcpSocket::~TcpSocket() { Close(); }

TcpSocket::TcpSocket(TcpSocket&& other) noexcept : handle_(other.handle_) { other.handle_ = kNone; }

TcpSocket& TcpSocket::operator=(TcpSocket&& other) noexcept {
    if (this != &other) {
        Close();
        handle_ = other.handle_;
        other.handle_ = kNone;
    }
    return *this;
}

}  // namespace overta::service
