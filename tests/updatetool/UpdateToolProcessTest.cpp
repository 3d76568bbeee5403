// oVertaUpdate as a real program against a real ovsim.
#include "ChildProcess.h"

#include <gtest/gtest.h>

#include <csignal>

namespace overta::testing {
namespace {

using namespace std::chrono_literals;

class UpdateToolProcess : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = std::filesystem::temp_directory_path() /
                  (std::string("overta-tool-") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(folder_);
        std::filesystem::create_directories(folder_ / "state");
        socket_ = (folder_ / "ovsim.sock").string();
    }
    void TearDown() override {
        server_.reset();
        std::filesystem::remove_all(folder_);
    }

    void StartSimulator(const std::string& controller) {
        server_ = std::make_unique<ChildProcess>(
            OVSIM_PATH,
            std::vector<std::string>{"serve", "--socket", socket_, "--state", (folder_ / "state").string(),
                                     "--controller", controller},
            std::map<std::string, std::string>{}, folder_, "ovsim");
        ASSERT_TRUE(server_->Started());
        for (int i = 0; i < 500 && !std::filesystem::exists(socket_); ++i) std::this_thread::sleep_for(10ms);
        ASSERT_TRUE(std::filesystem::exists(socket_));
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
    std::unique_ptr<ChildProcess> server_;
};

TEST_F(UpdateToolProcess, ShowsTheSimulatedControllerAndEndsOnTerminate) {
    StartSimulator("line1=6810");
    auto tool = StartTool({"-fu1"}, "tool");
    ASSERT_TRUE(tool->WaitForOutput("Title: oVertaUpdate v2.3.2.7 For ZK-Demo (KVC6810)\n")) << tool->Out();
    const std::string out = tool->Out();
    EXPECT_NE(out.find("Controller Type: KV8350\n"), std::string::npos);
    EXPECT_NE(out.find("Controller Model: P6810-8350\n"), std::string::npos);
    EXPECT_NE(out.find("Controller Version: 5.12\n"), std::string::npos);
    EXPECT_NE(out.find("Status: Device installed. "), std::string::npos);
    tool->Signal(SIGTERM);
    EXPECT_EQ(tool->Wait(), 0);
    const std::string err = tool->Err();
    EXPECT_NE(err.find("[oVertaUpdate] EnumerateHidDevices...OK"), std::string::npos);
    EXPECT_NE(err.find("[oVertaUpdate] Exit.\n"), std::string::npos);
}

TEST_F(UpdateToolProcess, WithoutASimulatorThereIsNoLink) {
    auto tool = StartTool({"-fu1"}, "tool", (folder_ / "nobody.sock").string());
    ASSERT_TRUE(tool->WaitForOutput("Status: Device removed. ")) << tool->Out();
    EXPECT_NE(tool->Out().find("Title: oVertaUpdate v2.3.2.7 For ZK-Demo - No Link\n"), std::string::npos);
    EXPECT_NE(tool->Out().find("Controller Model:  Unknown \n"), std::string::npos);
    tool->Signal(SIGINT);
    EXPECT_EQ(tool->Wait(), 0);
    EXPECT_NE(tool->Err().find("[oVertaUpdate] Exit.\n"), std::string::npos);
}

TEST_F(UpdateToolProcess, ASecondCopyEndsAndLeavesTheFirstRunning) {
    StartSimulator("line1=6810");
    auto first = StartTool({"-fu1"}, "first");
    ASSERT_TRUE(first->WaitForOutput("(KVC6810)")) << first->Out();
    auto second = StartTool({"-fu1"}, "second");
    EXPECT_EQ(second->Wait(), 0);
    EXPECT_EQ(second->Out(), "[Warning!] OVERTA_UPDATE is already running\n");
    EXPECT_TRUE(first->StillRunningAfter(200ms));
    first->Signal(SIGTERM);
    EXPECT_EQ(first->Wait(), 0);
}

TEST_F(UpdateToolProcess, WithoutSwitchesAModelOutsideTheProductionProfileEndsTheProgram) {
    StartSimulator("line1=6810");
    auto tool = StartTool({}, "tool");
    EXPECT_EQ(tool->Wait(), 0);
    EXPECT_NE(tool->Out().find("[oVertaUpdate] Check ModelName Fail!\n"), std::string::npos) << tool->Out();
}

}  // namespace
}  // namespace overta::testing
