// One connection to ovsim, whichever way it runs: the messages of Protocol.h,
// whole, in order, both ways.
//
// An address names the way:
//   /path/to/ovsim.sock   a Unix SOCK_SEQPACKET socket (Linux only): the
//                         kernel keeps message boundaries
//   tcp:127.0.0.1:PORT    a TCP stream on the loopback, each message framed
//                         (MessageFrame.h); how a Windows program reaches an
//                         ovsim on the same machine
// Clients (SimBridge, the control commands, devcon) take any address and
// never ask which form it is; the server listens on both.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace overta::service {

class MessageChannel {
public:
    enum class RecvStatus {
        Message,  // one whole message
        Closed,   // the other side ended the connection
        Error,    // a message was refused (too long or empty) or the socket failed
        Pending,  // ReceiveReady only: no whole message is there yet
    };

    virtual ~MessageChannel() = default;

    // Sends one whole message. With wait = false a full queue fails at once
    // and nothing of the message is sent (a report is lost, as a HID input
    // report would be); otherwise it blocks up to the send time-out.
    virtual bool Send(std::span<const std::uint8_t> message, bool wait = true) = 0;
    // Blocks for one whole message.
    virtual RecvStatus Receive(std::vector<std::uint8_t>& message) = 0;
    // For a server's poll loop: never blocks. Call it when the connection's
    // descriptor is readable or while Ready() holds.
    virtual RecvStatus ReceiveReady(std::vector<std::uint8_t>& message) = 0;
    // A message (or a refusal) is already read off the socket: polling the
    // descriptor would not announce it.
    virtual bool Ready() const = 0;
    // Stops both directions without closing, so that a thread blocked in
    // Receive wakes up with end of stream.
    virtual void Shutdown() = 0;
    virtual void SetSendTimeout(int milliseconds) = 0;
};

// A connection to the ovsim at `address`; nullptr when nothing listens there
// or the address cannot be reached from this system.
std::unique_ptr<MessageChannel> ConnectChannel(const std::string& address);

// The address ovsim serves by default: on Linux the socket
// $XDG_RUNTIME_DIR/ovsim.sock, else /tmp/ovsim-<uid>.sock; on Windows none
// (empty: a station there reaches its controllers through the maker's
// library, and a test names its ovsim).
std::string DefaultSocketPath();

}  // namespace overta::service
