// A folder of its own, an ovsim serving it and oVertaUpdate run as a child
// against it: the fixture of the update tool's process tests.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "tests/support/ChildProcess.h"
#include "tests/support/SimulatorProcess.h"
#include "tests/support/TestFolder.h"

namespace overta::testing {

using namespace std::chrono_literals;

class UpdateToolProcess : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = overta::testing::MakeTestFolder("overta-tool");
        std::filesystem::remove_all(folder_);
        std::filesystem::create_directories(folder_ / "state");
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

    std::unique_ptr<ChildProcess> StartTool(const std::vector<std::string>& args, const std::string& name,
                                            const std::string& device = {}) {
        return std::make_unique<ChildProcess>(
            UPDATE_TOOL_PATH, args,
            std::map<std::string, std::string>{{"OVERTA_DEVICE", "sim:" + (device.empty() ? socket_ : device)},
                                               {"OVERTA_HOME", folder_.string()},
                                               {"OVERTA_DEBUG", "stderr"},
                                               {"OVERTA_UI", "console"}},
            folder_, name);
    }

    std::filesystem::path folder_;
    std::string socket_;
    std::unique_ptr<SimulatorProcess> server_;
};

}  // namespace overta::testing
