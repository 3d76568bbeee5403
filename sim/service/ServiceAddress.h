// The TCP form of an ovsim address, "tcp:HOST:PORT", and the one rule about
// it: HOST is a numeric IPv4 loopback address (127.x.x.x). ovsim has no
// authentication, so it must never be reachable from another machine, and a
// name would have to be resolved (perhaps to somewhere else) first.
//
// Pure code; the sockets live in TcpSocket.h.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace overta::service {

constexpr std::string_view kTcpScheme = "tcp:";

struct TcpEndpoint {
    std::string host;        // dotted IPv4, on the loopback
    std::uint16_t port = 0;  // 0 (listening only): the kernel chooses
    bool operator==(const TcpEndpoint&) const = default;
};

// "HOST:PORT" as ovsim's --listen-tcp takes it; nullopt with `error` set to
// one line when it is malformed or HOST is not a loopback address.
std::optional<TcpEndpoint> ParseTcpEndpoint(std::string_view text, std::string* error = nullptr);

// The endpoint of a "tcp:HOST:PORT" address; nullopt for every other address
// (a Unix socket path) and for a malformed one.
std::optional<TcpEndpoint> TcpEndpointOf(std::string_view address);

// "tcp:HOST:PORT", as clients take it.
std::string TcpAddress(const TcpEndpoint& endpoint);

}  // namespace overta::service
