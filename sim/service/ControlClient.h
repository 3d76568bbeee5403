// One control request to a running ovsim, on a connection of its own: what
// devcon and the ovsim client subcommands send.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "sim/service/Protocol.h"

namespace overta::service {

struct ControlResult {
    bool reached = false;   // false: nothing answered on the socket
    Reply reply;            // valid when reached
};

ControlResult SendControl(const std::string& socketPath, Op op, std::vector<std::int32_t> args = {},
                          const std::string& data = {});

// The whole text of `show` (it travels in chunks); nullopt with `error` set
// when the server cannot be reached or refuses.
std::optional<std::string> FetchShowText(const std::string& socketPath, const std::string& name, std::string* error);

}  // namespace overta::service
