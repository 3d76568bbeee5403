// ovsim run as a child for a test: it serves the given controllers
// ("name=profile") on <folder>/ovsim.sock with its state in <folder>/state,
// and writes its output to <folder>/ovsim.out and .err.
#pragma once

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/ChildProcess.h"

namespace overta::testing {

class SimulatorProcess {
public:
    // `options` go between the state folder and the controllers (for example
    // "--save-delay", "20"). Returns once the socket is there (at most 5 s).
    SimulatorProcess(const std::string& ovsimPath, const std::filesystem::path& folder,
                     const std::vector<std::string>& controllers, const std::vector<std::string>& options = {})
        : socket_(SocketIn(folder)),
          process_(ovsimPath, Arguments(socket_, folder, controllers, options), {}, folder, "ovsim") {
        for (int i = 0; i < 500 && process_.Started() && !std::filesystem::exists(socket_); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }

    static std::string SocketIn(const std::filesystem::path& folder) { return (folder / "ovsim.sock").string(); }

    bool Serving() const { return process_.Started() && std::filesystem::exists(socket_); }
    const std::string& Socket() const { return socket_; }
    ChildProcess& Process() { return process_; }

private:
    static std::vector<std::string> Arguments(const std::string& socket, const std::filesystem::path& folder,
                                              const std::vector<std::string>& controllers,
                                              const std::vector<std::string>& options) {
        std::vector<std::string> args{"serve", "--socket", socket, "--state", (folder / "state").string()};
        args.insert(args.end(), options.begin(), options.end());
        for (const auto& controller : controllers) {
            args.push_back("--controller");
            args.push_back(controller);
        }
        return args;
    }

    std::string socket_;
    ChildProcess process_;
};

}  // namespace overta::testing
