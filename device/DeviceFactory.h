// The one place both tools (and devcon) learn which device backend to use.
//
// OVERTA_DEVICE selects it:
//   unset or empty          SimBridge on the default ovsim socket
//                           ($XDG_RUNTIME_DIR/ovsim.sock, else /tmp/ovsim-<uid>.sock)
//   sim:/path/to/socket     SimBridge on that socket ("sim:" alone: the default)
// Anything else is a configuration mistake and is reported as such rather
// than quietly falling back to another device: a production line must not
// update whatever happens to answer.
//
// A selected backend with nothing behind it (no ovsim running) is not an
// error: its enumerations find nothing, the ordinary "no controller attached".
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "device/HidBridge.h"

namespace overta::device {

constexpr const char* kDeviceVariable = "OVERTA_DEVICE";
constexpr const char* kSimScheme = "sim:";

// The ovsim socket a value of OVERTA_DEVICE names (nullptr: unset); nullopt
// when the value names no backend this build knows.
std::optional<std::string> SimSocketFromSetting(const char* value);

// The bridge OVERTA_DEVICE asks for; nullptr with `error` set when the
// variable holds an unknown value.
std::unique_ptr<HidBridge> CreateHidBridge(std::string* error = nullptr);

// The ovsim socket to talk to (devcon, ovsim's client commands); nullopt with
// `error` set as above.
std::optional<std::string> SimSocketPath(std::string* error = nullptr);

}  // namespace overta::device
