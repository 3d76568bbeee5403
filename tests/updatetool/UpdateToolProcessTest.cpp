// oVertaUpdate as a real program against a real ovsim.
#include "UpdateToolFixture.h"

#include <gtest/gtest.h>

#include <csignal>

namespace overta::testing {
namespace {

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
    // The refused copy took nothing from the first: it still runs and ends
    // normally when asked to.
    EXPECT_TRUE(first->Running());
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
