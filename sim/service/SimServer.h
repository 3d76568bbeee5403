// The ovsim server: hosts simulated controllers behind one Unix SOCK_SEQPACKET
// socket (protocol in Protocol.h) and keeps their memory in a state folder.
// With a TCP endpoint it serves the same controllers over the loopback too
// (framed messages, MessageFrame.h), for programs that have no Unix socket:
// a connection is a connection, whichever listener took it.
//
// Connections
//   A connection that opens a controller (OpenHIDDevice) is that handle: it
//   stays bound to the controller and to the bus session it was opened in.
//   When the controller leaves the bus (reset, unplug, a vanish fault, a
//   devcon remove) the server closes every connection bound to it, after the
//   reply of the call that made it leave; a client sees end of stream, exactly
//   like a handle on a removed USB device. Any number of connections may hold
//   one controller at the same time. Enumeration and control ops work on any
//   connection, bound or not.
//
// Reports
//   After every operation the controller's new input reports are pushed, in
//   order and before the reply, to every connection bound to it (every open
//   handle of a HID device reads each input report). A connection whose
//   receive queue is full loses the report, as a HID input buffer would.
//
// Presence
//   "Unplugged" (ovsim unplug/plug) takes the controller off the bus; a devcon
//   "remove" takes its device node away until "rescan" (it is still plugged).
//   A controller is enumerated when it is plugged, not removed and present in
//   the model (not inside its absence after a reset).
//
// Saving (write-behind with a bounded delay)
//   Every operation that changes memory marks its controller dirty; a dirty
//   controller is saved at most saveDelay after the first change, so a burst of
//   record writes costs one save, not one per record, and record writes run
//   at socket speed. Whatever changes the mode or the presence (erase,
//   invalidate, CRC check, resets, unplug/plug/remove/rescan, faults) is saved
//   before its reply goes out, and everything dirty is saved when the server
//   stops. The state is taken on the serving thread between two requests, so
//   every saved state is one the controller really had; a writer thread
//   (BackgroundSaver) puts it on disk atomically (StateStore), so the serving
//   thread never waits for the disk except for the saves above that precede
//   their reply. After a crash at most the last saveDelay of changes (plus
//   one write in progress) is lost, never half a record.
//
// Threads: Run() does all the work on the calling thread; Stop() may be
// called from any thread (or a signal-handling thread).
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "sim/SimProfile.h"
#include "sim/service/ServiceAddress.h"

namespace overta::service {

struct ServedController {
    std::string name;          // state file name and control name
    sim::SimProfile profile;
};

struct ServerOptions {
    std::string socketPath;
    std::optional<TcpEndpoint> tcp;  // also listen there (loopback; port 0: the kernel's choice)
    std::filesystem::path stateFolder;
    std::vector<ServedController> controllers;
    std::chrono::milliseconds saveDelay{100};
};

class SimServer {
public:
    // nullptr with `error` set when the socket or the state folder cannot be
    // used, a name is invalid or used twice, or a state file cannot be read.
    static std::unique_ptr<SimServer> Create(ServerOptions options, std::string* error);
    ~SimServer();
    SimServer(const SimServer&) = delete;
    SimServer& operator=(const SimServer&) = delete;

    // Serves until Stop(); saves every dirty controller before it returns.
    void Run();
    void Stop();

    // The TCP endpoint really bound (its port chosen by the kernel when 0
    // was asked for); nullopt without one.
    std::optional<TcpEndpoint> TcpListening() const;

    // Lines about saves that failed, state files that did not load, and the
    // like; ovsim prints them to stderr.
    using LogSink = void (*)(const std::string& line);
    void SetLog(LogSink sink);

private:
    struct Impl;
    explicit SimServer(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

}  // namespace overta::service
