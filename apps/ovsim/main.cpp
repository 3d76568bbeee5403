// ovsim: the simulated controller service and its control commands.
//
//   ovsim serve [--socket PATH] [--state DIR] [--save-delay MS]
//               [--listen-tcp 127.0.0.1:PORT [--port-file FILE]]
//               --controller NAME=PROFILE [--controller NAME=PROFILE ...]
//       Serves the controllers until SIGINT/SIGTERM (then saves and exits 0).
//       --listen-tcp serves them over the loopback as well, for programs
//       without Unix sockets (Windows programs under Wine); the host must be
//       a loopback address (anything else is refused, exit 2), PORT 0 lets
//       the kernel choose. --port-file FILE receives the bound port, written
//       whole (temporary file, then rename), so whoever waits for it never
//       reads half a number. Clients then use the address tcp:HOST:PORT
//       wherever they take a socket path.
//       PROFILE is a built-in profile name (`ovsim profiles` lists them) or a
//       profile file (a path containing '/' or ending in ".json"). NAME names
//       the controller in control commands, in its device paths and in the
//       state folder ("NAME.state.json"); a controller whose state file exists
//       starts from that state, so a restart loses nothing.
//       --state defaults to $XDG_STATE_HOME/ovsim, else ~/.local/state/ovsim.
//   ovsim profiles                         the built-in profile names
//   ovsim list                             served controllers and their bus state
//   ovsim unplug NAME | plug NAME | reset NAME
//   ovsim fault NAME KIND [--op OPERATION] [--count N] [--return-after MS]
//       KIND: fail-always, fail-next, fail-from, vanish-at, stay-in-loader, clear.
//       OPERATION: a device-library operation name (default: every operation).
//       vanish-at without --return-after never comes back.
//   ovsim show [NAME]                      identity, mode and memory as hex
//
// The socket: --socket (a path, or tcp:HOST:PORT for the control commands),
// else what OVERTA_DEVICE names (sim:ADDRESS), else
// $XDG_RUNTIME_DIR/ovsim.sock, else /tmp/ovsim-<uid>.sock — the same socket the
// tools find by themselves.
// Exit codes: 0 success; 1 the server is unreachable or refused the command;
// 2 a usage error.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <map>
#include <pthread.h>
#include <thread>

#include <CLI/CLI.hpp>

#include "device/DeviceFactory.h"
#include "platform/WholeFile.h"
#include "sim/SimProfile.h"
#include "sim/service/ControlClient.h"
#include "sim/service/Protocol.h"
#include "sim/service/ServiceAddress.h"
#include "sim/service/SimServer.h"

namespace {

using namespace overta;
using service::Op;

constexpr int kExitOk = 0;
constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;

std::string DefaultStateFolder() {
    if (const char* state = std::getenv("XDG_STATE_HOME"); state != nullptr && state[0] != '\0')
        return std::string(state) + "/ovsim";
    if (const char* home = std::getenv("HOME"); home != nullptr && home[0] != '\0')
        return std::string(home) + "/.local/state/ovsim";
    return ".ovsim-state";
}

bool IsProfileFile(const std::string& text) {
    return text.find('/') != std::string::npos ||
           (text.size() > 5 && text.compare(text.size() - 5, 5, ".json") == 0);
}

std::optional<service::ServedController> ParseController(const std::string& spec, std::string& error) {
    const auto eq = spec.find('=');
    if (eq == std::string::npos || eq == 0 || eq + 1 == spec.size()) {
        error = "--controller wants NAME=PROFILE, got \"" + spec + "\"";
        return std::nullopt;
    }
    service::ServedController served;
    served.name = spec.substr(0, eq);
    const std::string profile = spec.substr(eq + 1);
    try {
        served.profile = IsProfileFile(profile) ? sim::LoadProfileFile(profile) : sim::ProfileByName(profile);
    } catch (const std::exception& e) {
        error = "profile \"" + profile + "\": " + e.what();
        return std::nullopt;
    }
    return served;
}

void LogLine(const std::string& line) { std::cerr << line << std::endl; }

struct TcpServing {
    std::string listen;    // --listen-tcp, empty: none
    std::string portFile;  // --port-file, empty: none
};

int Serve(const std::string& socket, const std::string& state, int saveDelayMs,
          const std::vector<std::string>& specs, const TcpServing& tcp) {
    service::ServerOptions options;
    if (socket.starts_with(service::kTcpScheme)) {
        std::cerr << "ovsim: serve listens on a socket path; TCP is --listen-tcp HOST:PORT\n";
        return kExitUsage;
    }
    if (!tcp.portFile.empty() && tcp.listen.empty()) {
        std::cerr << "ovsim: --port-file needs --listen-tcp\n";
        return kExitUsage;
    }
    if (!tcp.listen.empty()) {
        std::string error;
        options.tcp = service::ParseTcpEndpoint(tcp.listen, &error);
        if (!options.tcp) {
            std::cerr << "ovsim: --listen-tcp " << error << "\n";
            return kExitUsage;
        }
    }
    options.socketPath = socket;
    options.stateFolder = state;
    options.saveDelay = std::chrono::milliseconds(saveDelayMs);
    for (const auto& spec : specs) {
        std::string error;
        auto served = ParseController(spec, error);
        if (!served) {
            std::cerr << "ovsim: " << error << "\n";
            return kExitUsage;
        }
        options.controllers.push_back(std::move(*served));
    }
    if (options.controllers.empty()) {
        std::cerr << "ovsim: serve needs at least one --controller NAME=PROFILE\n";
        return kExitUsage;
    }
    // Signals are taken by one thread that asks the server to stop, so the
    // server saves everything before the process ends.
    sigset_t signals;
    sigemptyset(&signals);
    for (int s : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&signals, s);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);

    std::string error;
    auto server = service::SimServer::Create(std::move(options), &error);
    if (!server) {
        std::cerr << "ovsim: " << error << "\n";
        return kExitFailed;
    }
    server->SetLog(LogLine);
    std::string where = socket;
    if (auto bound = server->TcpListening()) {
        where += " and " + service::TcpAddress(*bound);
        if (!tcp.portFile.empty() &&
            !platform::ReplaceFileAtomically(tcp.portFile, std::to_string(bound->port) + "\n", &error)) {
            std::cerr << "ovsim: --port-file " << tcp.portFile << ": " << error << "\n";
            return kExitFailed;
        }
    }
    std::thread waiter([&] {
        int signal = 0;
        sigwait(&signals, &signal);
        server->Stop();
    });
    std::cout << "ovsim: serving " << specs.size() << " controller(s) on " << where << std::endl;
    server->Run();
    // Wake the waiter if the server stopped on its own.
    pthread_kill(waiter.native_handle(), SIGTERM);
    waiter.join();
    return kExitOk;
}

int Refused(const service::ControlResult& result, const std::string& socket) {
    if (!result.reached) {
        std::cerr << "ovsim: no server answers on " << socket << "\n";
    } else {
        std::cerr << "ovsim: " << service::StatusText(result.reply.status) << "\n";
    }
    return kExitFailed;
}

int Control(const std::string& socket, Op op, const std::string& name, std::vector<std::int32_t> args = {}) {
    auto result = service::SendControl(socket, op, std::move(args), name);
    if (!result.reached || result.reply.status != service::Status::Ok) return Refused(result, socket);
    return kExitOk;
}

int List(const std::string& socket) {
    auto result = service::SendControl(socket, Op::ControlList);
    if (!result.reached || result.reply.status != service::Status::Ok) return Refused(result, socket);
    auto list = service::DecodeControllerList(result.reply.data);
    if (!list) return Refused(result, socket);
    for (const auto& c : *list)
        std::cout << c.name << "  " << (c.plugged ? "plugged" : "unplugged") << (c.removed ? ", removed" : "")
                  << ", " << (c.present ? "present" : "absent") << "  " << c.path << "\n";
    return kExitOk;
}

int Show(const std::string& socket, const std::string& name) {
    std::string error;
    auto text = service::FetchShowText(socket, name, &error);
    if (!text) {
        std::cerr << "ovsim: " << error << "\n";
        return kExitFailed;
    }
    std::cout << *text;
    return kExitOk;
}

const std::map<std::string, service::FaultKindCode> kFaultKinds{
    {"fail-always", service::FaultKindCode::FailAlways}, {"fail-next", service::FaultKindCode::FailNext},
    {"fail-from", service::FaultKindCode::FailFrom},     {"vanish-at", service::FaultKindCode::VanishAt},
    {"stay-in-loader", service::FaultKindCode::StayInLoader}, {"clear", service::FaultKindCode::ClearAll},
};

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"ovsim: simulated touch controllers on a Unix socket"};
    app.require_subcommand(1);
    std::string socket;
    app.add_option("--socket", socket,
                   "socket path or tcp:127.0.0.1:PORT (default: OVERTA_DEVICE, else the default ovsim socket)");

    auto* serve = app.add_subcommand("serve", "serve controllers until SIGINT/SIGTERM");
    std::string state = DefaultStateFolder();
    int saveDelayMs = 100;
    std::vector<std::string> specs;
    serve->add_option("--state", state, "state folder")->capture_default_str();
    serve->add_option("--save-delay", saveDelayMs, "longest time a change waits before it is saved, ms")
        ->capture_default_str()
        ->check(CLI::Range(0, 60000));
    serve->add_option("--controller", specs, "NAME=PROFILE (built-in profile name or profile file)");
    serve->add_option("--socket", socket, "socket path");
    TcpServing tcp;
    serve->add_option("--listen-tcp", tcp.listen, "also serve over TCP on HOST:PORT (loopback only; port 0: any free)");
    serve->add_option("--port-file", tcp.portFile, "write the bound TCP port into this file");

    auto* profiles = app.add_subcommand("profiles", "list the built-in profiles");
    auto* list = app.add_subcommand("list", "list the served controllers");
    std::string name;
    auto* unplug = app.add_subcommand("unplug", "take a controller off the bus");
    auto* plug = app.add_subcommand("plug", "put a controller back on the bus");
    auto* reset = app.add_subcommand("reset", "reset a controller (it leaves the bus for a while)");
    for (auto* sub : {unplug, plug, reset}) sub->add_option("NAME", name, "controller name")->required();

    auto* fault = app.add_subcommand("fault", "inject a fault");
    std::string kind, operation;
    std::uint32_t count = 0;
    std::optional<std::int32_t> returnAfter;
    fault->add_option("NAME", name, "controller name")->required();
    fault->add_option("KIND", kind, "fail-always, fail-next, fail-from, vanish-at, stay-in-loader or clear")
        ->required();
    fault->add_option("--op", operation, "operation name (default: every operation)");
    fault->add_option("--count", count, "N of fail-next, fail-from and vanish-at");
    fault->add_option("--return-after", returnAfter, "vanish-at: ms until the controller returns (default: never)")
        ->check(CLI::Range(0, 86400000));

    auto* show = app.add_subcommand("show", "identity, mode and memory of one or every controller");
    show->add_option("NAME", name, "controller name (default: all)");

    CLI11_PARSE(app, argc, argv);

    if (*profiles) {
        for (const auto& p : sim::ProfileNames()) std::cout << p << "\n";
        return kExitOk;
    }
    if (socket.empty()) {
        std::string error;
        auto path = device::SimSocketPath(&error);
        if (!path) {
            std::cerr << "ovsim: " << error << "\n";
            return kExitUsage;
        }
        socket = *path;
    }
    if (*serve) return Serve(socket, state, saveDelayMs, specs, tcp);
    if (*list) return List(socket);
    if (*unplug) return Control(socket, Op::ControlUnplug, name);
    if (*plug) return Control(socket, Op::ControlPlug, name);
    if (*reset) return Control(socket, Op::ControlReset, name);
    if (*show) return Show(socket, name);
    if (*fault) {
        auto k = kFaultKinds.find(kind);
        if (k == kFaultKinds.end()) {
            std::cerr << "ovsim: unknown fault kind \"" << kind << "\"\n";
            return kExitUsage;
        }
        service::FaultRequest request;
        request.kind = k->second;
        if (!operation.empty()) {
            const service::OpSpec* spec = service::FindOpByName(operation);
            if (spec == nullptr || static_cast<std::uint16_t>(spec->op) >= static_cast<std::uint16_t>(Op::ControlList)) {
                std::cerr << "ovsim: unknown operation \"" << operation << "\"\n";
                return kExitUsage;
            }
            request.op = static_cast<std::uint16_t>(spec->op);
        }
        request.count = count;
        request.returnAfterMs = returnAfter.value_or(service::kNeverReturns);
        return Control(socket, Op::ControlFault, name, service::FaultArgs(request));
    }
    return kExitUsage;
}
