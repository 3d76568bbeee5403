// The one place both tools (and devcon, and ovsim's client commands) learn
// which device backend to use.
//
// On Windows CreateHidBridge takes the maker's HidBridge.dll from the
// program's folder (device/DllBridge.h), and SimSocketPath, for the tests'
// own devcon, is OVSIM_SOCKET; what follows is the Linux choice.
//
// OVERTA_DEVICE selects it:
//   unset or empty          SimBridge on the default ovsim socket
//                           ($XDG_RUNTIME_DIR/ovsim.sock, else /tmp/ovsim-<uid>.sock)
//   sim:/path/to/socket     SimBridge on that socket ("sim:" alone: the default)
//   sim:tcp:127.0.0.1:PORT  SimBridge on an ovsim's TCP listener
//   lib:/path/to/library.so LibraryBridge: the device library at that path,
//                           which implements device/include/overta/hidbridge.h
//                           (a maker's library, or our libovsim_hidbridge.so)
// Anything else is a configuration mistake and is reported as such rather
// than quietly falling back to another device: a production line must not
// update whatever happens to answer.
//
// A library that cannot be used (no such file, not a shared object, another
// interface version, a function missing) is not such a mistake of the value
// itself: the tools then see no controller, exactly as with nothing attached,
// and say once why (the bridge comes with `error` set).
//
// A selected backend with nothing behind it (no ovsim running) is not an
// error: its enumerations find nothing, the ordinary "no controller attached".
//
// With lib:, the programs that talk to ovsim itself (devcon, ovsim's client
// commands) go where our own library goes: OVSIM_SOCKET, else the default.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "device/HidBridge.h"
#include "device/OvsimSocket.h"

namespace overta::device {

constexpr const char* kDeviceVariable = "OVERTA_DEVICE";
constexpr const char* kSimScheme = "sim:";
constexpr const char* kLibraryScheme = "lib:";

// The ovsim socket a value of OVERTA_DEVICE names (nullptr: unset); nullopt
// when the value names no backend this build knows.
std::optional<std::string> SimSocketFromSetting(const char* value);

// The device library a value of OVERTA_DEVICE names ("lib:/path"); nullopt
// for every other value, "lib:" with no path included.
std::optional<std::string> LibraryFromSetting(const char* value);

// The bridge OVERTA_DEVICE asks for. nullptr with `error` set when the
// variable holds an unknown value; a bridge that finds no controller, with
// `error` set, when the named library cannot be used; else the bridge, with
// `error` untouched.
std::unique_ptr<HidBridge> CreateHidBridge(std::string* error = nullptr);

// The ovsim socket to talk to (devcon, ovsim's client commands); nullopt with
// `error` set as above. On Windows, where the device is HidBridge.dll and
// OVERTA_DEVICE means nothing, it is the ovsim of the tests' own
// HidBridge.dll: OVSIM_SOCKET (device/win32/Win32SimSocketPath.cpp).
std::optional<std::string> SimSocketPath(std::string* error = nullptr);

}  // namespace overta::device
