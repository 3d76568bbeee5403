/*
 * Sends control requests to a running ovsim, each call on a connection of its own, and turns the
 * answer into a result. SendControl sends one request and waits for the first Reply message,
 * skipping anything else the server sends first. FetchShowText keeps one connection open and asks
 * for the show text chunk by chunk, each request naming the offset reached so far, until the
 * reply's result (the total length) is covered. Neither function keeps state between calls.
 */
#include "sim/service/ControlClient.h"

#include "sim/service/MessageChannel.h"

namespace overta::service {

ControlResult SendControl(const std::string& socketPath, Op op, std::vector<std::int32_t> args,
                          const std::string& data) {
    ControlResult result;
    auto socket = ConnectChannel(socketPath);
    // No connection: the result goes back with reached still false.
    if (!socket) return result;
    const auto request = EncodeRequest(Request{op, std::move(args), std::vector<std::uint8_t>(data.begin(), data.end())});
    // An empty encoding means the request did not fit (too many args or too much data); it is not
    // sent, and reached stays false.
    if (request.empty() || !socket->Send(request)) return result;
    std::vector<std::uint8_t> message;
    while (socket->Receive(message) == MessageChannel::RecvStatus::Message) {
        // Reports can arrive at any time between replies, so they are skipped here; a message with
        // no known kind byte (nullopt) is skipped as well.
        if (KindOf(message) != MessageKind::Reply) continue;
        auto reply = DecodeReply(message);
        // A Reply that does not decode ends the call as if nothing had answered: reached stays
        // false.
        if (!reply) return result;
        result.reached = true;
        result.reply = std::move(*reply);
        return result;
    }
    // The connection closed or failed before any reply arrived.
    return result;
}

std::optional<std::string> FetchShowText(const std::string& socketPath, const std::string& name, std::string* error) {
    // `error` must point to a string: it is written on every failure path without a null check.
    auto socket = ConnectChannel(socketPath);
    if (!socket) {
        *error = "no ovsim answers on " + socketPath;
        return std::nullopt;
    }
    std::string text;
    std::vector<std::uint8_t> message;
    for (;;) {
        // The single argument is the offset, which is the number of bytes collected so far. After
        // a first chunk of 200 bytes, the next request asks from offset 200.
        const auto request = EncodeRequest(Request{Op::ControlShow, {static_cast<std::int32_t>(text.size())},
                                                   std::vector<std::uint8_t>(name.begin(), name.end())});
        if (!socket->Send(request) || socket->Receive(message) != MessageChannel::RecvStatus::Message) {
            *error = "ovsim closed the connection";
            return std::nullopt;
        }
        auto reply = DecodeReply(message);
        if (!reply || reply->status != Status::Ok) {
            *error = reply ? std::string(StatusText(reply->status)) : "unreadable reply";
            return std::nullopt;
        }
        text.append(reply->data.begin(), reply->data.end());
        // reply->result is the total length of the text. For a total of 250 sent as 200 then 50
        // bytes, the loop ends when 250 >= 250. An empty chunk also ends the loop, so a server
        // that stops sending cannot keep it running.
        if (text.size() >= static_cast<std::size_t>(reply->result) || reply->data.empty()) return text;
    }
}

}  // namespace overta::service
