// A folder of its own, an ovsim serving it and oVertaUpdate run as a child
// against it: the fixture of the update tool's process tests. Each test runs
// once per device route (socket backend, loaded device library).
#pragma once

#include <gtest/gtest.h>

#include <stdlib.h>

#include <memory>

#include "tests/support/ChildProcess.h"
#include "tests/support/DeviceRoute.h"
#include "tests/support/SimulatorProcess.h"
#include "tests/support/TestFolder.h"

namespace overta::testing {

using namespace std::chrono_literals;

class UpdateToolProcess : public ::testing::TestWithParam<DeviceRoute> {
protected:
    void SetUp() override {
        // A fresh folder per run, with a short name: the socket's path inside
        // it must fit a socket address.
        folder_ = overta::testing::MakeTestFolder("overta-tool");
        std::filesystem::create_directories(folder_ / "state");
        std::filesystem::create_directories(folder_ / "config");
        socket_ = SimulatorProcess::SocketIn(folder_);
    }
    void TearDown() override {
        server_.reset();
        std::filesystem::remove_all(folder_);
    }

    void StartSimulator(const std::string& controller) {
        server_ = std::make_unique<SimulatorProcess>(OVSIM_PATH, folder_, std::vector<std::string>{controller});
        ASSERT_TRUE(server_->Serving());
    }

    // The settings that send a program to this test's ovsim (or to the one
    // at `socket`) by the test's route.
    std::map<std::string, std::string> Device(const std::string& socket = {}) const {
        return DeviceSettings(GetParam(), socket.empty() ? socket_ : socket);
    }

    std::unique_ptr<ChildProcess> StartTool(const std::vector<std::string>& args, const std::string& name,
                                            const std::string& socket = {}) {
        return StartToolWith(Device(socket), args, name);
    }
    // The tool with the given device settings.
    std::unique_ptr<ChildProcess> StartToolWith(std::map<std::string, std::string> settings,
                                                const std::vector<std::string>& args, const std::string& name) {
        settings.insert({{"OVERTA_HOME", folder_.string()},
                         // The disclaimer record's folder: this test's own.
                         {"XDG_CONFIG_HOME", (folder_ / "config").string()},
                         {"OVERTA_DEBUG", "stderr"},
                         {"OVERTA_UI", "console"},
                         // The run history goes into the test's folder,
                         // never into a station's own.
                         {"XDG_STATE_HOME", (folder_ / "xdg-state").string()},
                         {"OVERTA_HISTORY", ""}});
        return std::make_unique<ChildProcess>(UPDATE_TOOL_PATH, args, settings, folder_, name);
    }

    std::filesystem::path folder_;
    std::string socket_;
    std::unique_ptr<SimulatorProcess> server_;
};

}  // namespace overta::testing
