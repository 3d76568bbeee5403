// A connected TCP socket on the loopback: the system's side of the stream
// form of the ovsim transport (StreamChannel frames the messages on it).
// One implementation per system, chosen by the build: posix/PosixTcpSocket.cpp
// and win32/Win32TcpSocket.cpp (which starts Windows sockets once per process).
//
// Small messages go out at once (no coalescing delay): a request waits for
// its reply, and the latency of every round trip is what a download costs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "sim/service/ServiceAddress.h"

namespace overta::service {

class TcpSocket {
public:
    using Handle = std::intptr_t;
    static constexpr Handle kNone = -1;

    TcpSocket() = default;
    explicit TcpSocket(Handle handle);
    ~TcpSocket();
    TcpSocket(TcpSocket&& other) noexcept;
    TcpSocket& operator=(TcpSocket&& other) noexcept;
    TcpSocket(const TcpSocket&) = delete;
    TcpSocket& operator=(const TcpSocket&) = delete;

    // Connected, or invalid when nothing listens there.
    static TcpSocket Connect(const TcpEndpoint& endpoint);

    bool Valid() const { return handle_ != kNone; }
    Handle Native() const { return handle_; }
    void Close();
    void Shutdown();
    void SetSendTimeout(int milliseconds);

    enum class SendResult { Sent, Full, Failed };
    // All of `bytes`. With wait = false: Full, with nothing sent, when the
    // queue takes none of it now; once part of it is out, the rest is sent
    // waiting (a frame is never left half sent). Windows always waits.
    SendResult SendAll(std::span<const std::uint8_t> bytes, bool wait);

    static constexpr long kWouldBlock = -2;
    // What one read brings: > 0 bytes, 0 end of stream, -1 an error, or
    // kWouldBlock (wait = false only) when nothing is there.
    long ReceiveSome(std::span<std::uint8_t> buffer, bool wait);

private:
    Handle handle_ = kNone;
};

}  // namespace overta::service
