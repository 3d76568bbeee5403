// devcon: the re-enumeration helper the update tool runs from its own folder.
//
//   devcon remove "*ID*"   take away the device nodes of the simulated
//                          controllers whose device path contains ID
//                          (case-insensitive); they stay gone until a rescan
//   devcon rescan          bring every removed controller back
//
// The update tool passes its argument text split at blanks and without a
// shell, so the quotes reach us as part of the argument: quotes and stars
// around the ID are stripped. A pattern with no ID left would match every
// device and is refused. Empty arguments (a trailing blank) are ignored.
//
// It reaches ovsim the way the tools do: OVERTA_DEVICE (sim:/path or
// sim:tcp:127.0.0.1:PORT), else the default ovsim socket. On Windows, where
// it is the tests' own, it goes where the tests' HidBridge.dll goes:
// OVSIM_SOCKET (tcp:127.0.0.1:PORT).
//
// Exit codes: 0 success (removing nothing that matches is a success, as with
// any device console: there was nothing to take away); 1 ovsim cannot be
// reached or refused; 2 a usage error or a refused pattern.
#include <iostream>
#include <string>
#include <vector>

#include "device/DeviceFactory.h"
#include "sim/service/ControlClient.h"
#include "sim/service/DevicePattern.h"

namespace {

using namespace overta;

constexpr int kExitOk = 0;
constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;

int Usage() {
    std::cerr << "usage: devcon remove \"*ID*\"\n       devcon rescan\n";
    return kExitUsage;
}

int Send(service::Op op, const std::string& data, int& count) {
    std::string error;
    auto socket = device::SimSocketPath(&error);
    if (!socket) {
        std::cerr << "devcon: " << error << "\n";
        return kExitFailed;
    }
    auto result = service::SendControl(*socket, op, {}, data);
    if (!result.reached) {
        std::cerr << "devcon: no device service answers on " << *socket << "\n";
        return kExitFailed;
    }
    if (result.reply.status != service::Status::Ok) {
        std::cerr << "devcon: " << service::StatusText(result.reply.status) << "\n";
        return kExitFailed;
    }
    count = result.reply.result;
    return kExitOk;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i)
        if (argv[i][0] != '\0') args.emplace_back(argv[i]);
    if (args.empty()) return Usage();

    if (args[0] == "rescan") {
        if (args.size() != 1) return Usage();
        int count = 0;
        if (int rc = Send(service::Op::ControlRescan, {}, count); rc != kExitOk) return rc;
        std::cout << "Scanning for new hardware.\nScanning completed. " << count << " device(s) came back.\n";
        return kExitOk;
    }
    if (args[0] == "remove") {
        std::string pattern;
        for (std::size_t i = 1; i < args.size(); ++i) pattern += (i > 1 ? " " : "") + args[i];
        if (!service::DeviceIdOfPattern(pattern)) {
            std::cerr << "devcon: refusing \"remove " << pattern
                      << "\": the pattern names no device id and would remove every device\n";
            return kExitUsage;
        }
        int count = 0;
        if (int rc = Send(service::Op::ControlRemove, pattern, count); rc != kExitOk) return rc;
        std::cout << count << " device(s) were removed.\n";
        return kExitOk;
    }
    return Usage();
}
