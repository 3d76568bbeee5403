// The listening side of the TCP form of the ovsim transport (ovsim runs on
// Linux only): bound to a loopback endpoint, port 0 letting the kernel
// choose.
#pragma once

#include <memory>
#include <string>

#include "sim/service/ServiceAddress.h"
#include "sim/service/TcpSocket.h"

namespace overta::service {

class TcpListener {
public:
    // nullptr with `error` set to one line when the endpoint cannot be bound.
    static std::unique_ptr<TcpListener> Listen(const TcpEndpoint& endpoint, std::string* error);
    ~TcpListener();
    TcpListener(const TcpListener&) = delete;
    TcpListener& operator=(const TcpListener&) = delete;

    int Fd() const { return fd_; }
    // The endpoint really bound: the kernel's port when 0 was asked for.
    const TcpEndpoint& Endpoint() const { return endpoint_; }
    // A connection, invalid when none could be taken.
    TcpSocket Accept() const;

private:
    TcpListener() = default;
    int fd_ = -1;
    TcpEndpoint endpoint_;
};

}  // namespace overta::service
