// oVertaUpdate as a real program against a real ovsim.
#include "UpdateToolFixture.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fstream>

namespace overta::testing {
namespace {

TEST_P(UpdateToolProcess, ShowsTheSimulatedControllerAndEndsOnTerminate) {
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

TEST_P(UpdateToolProcess, WithoutASimulatorThereIsNoLink) {
    auto tool = StartTool({"-fu1"}, "tool", (folder_ / "nobody.sock").string());
    ASSERT_TRUE(tool->WaitForOutput("Status: Device removed. ")) << tool->Out();
    EXPECT_NE(tool->Out().find("Title: oVertaUpdate v2.3.2.7 For ZK-Demo - No Link\n"), std::string::npos);
    EXPECT_NE(tool->Out().find("Controller Model:  Unknown \n"), std::string::npos);
    tool->Signal(SIGINT);
    EXPECT_EQ(tool->Wait(), 0);
    EXPECT_NE(tool->Err().find("[oVertaUpdate] Exit.\n"), std::string::npos);
}

TEST_P(UpdateToolProcess, ASecondCopyEndsAndLeavesTheFirstRunning) {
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

TEST_P(UpdateToolProcess, WithoutSwitchesAModelOutsideTheProductionProfileEndsTheProgram) {
    StartSimulator("line1=6810");
    auto tool = StartTool({}, "tool");
    EXPECT_EQ(tool->Wait(), 0);
    EXPECT_NE(tool->Out().find("[oVertaUpdate] Check ModelName Fail!\n"), std::string::npos) << tool->Out();
}

OVERTA_INSTANTIATE_FOR_EVERY_DEVICE_ROUTE(UpdateToolProcess);

// A device library the tool cannot use: it runs as with no controller
// attached and says why once, whatever is wrong with the library.
class BrokenLibraryProcess : public UpdateToolProcess {};

TEST_P(BrokenLibraryProcess, RunsWithoutAControllerAndSaysWhyOnce) {
    StartSimulator("line1=6810");  // a controller the broken library must not reach
    const std::string text = (folder_ / "notes.so").string();
    std::ofstream(text) << "This file is a note about a device library, not a device library itself.\n";
    struct Case {
        std::string path;
        std::string reason;
    };
    const Case cases[] = {
        {(folder_ / "absent.so").string(), "cannot open shared object file"},
        {text, "invalid ELF header"},
        {WRONG_VERSION_LIBRARY_PATH, "implements interface version"},
        {MISSING_OPERATION_LIBRARY_PATH, "lacks KV8350SetAutoFrequency; no controller can be reached\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        auto tool = StartToolWith({{"OVERTA_DEVICE", "lib:" + c.path}, {"OVSIM_SOCKET", socket_}}, {"-fu1"}, "tool");
        ASSERT_TRUE(tool->WaitForOutput("Status: Device removed. ")) << tool->Out() << tool->Err();
        EXPECT_NE(tool->Out().find("Title: oVertaUpdate v2.3.2.7 For ZK-Demo - No Link\n"), std::string::npos);
        tool->Signal(SIGINT);
        EXPECT_EQ(tool->Wait(), 0) << "ended by the signal's quit request, not by a crash";
        const std::string err = tool->Err();
        const std::string said = "oVertaUpdate: device library " + c.path + ": ";
        const std::size_t at = err.find(said);
        ASSERT_NE(at, std::string::npos) << err;
        EXPECT_NE(err.find(c.reason, at), std::string::npos) << err;
        EXPECT_EQ(err.find(said, at + 1), std::string::npos) << "said once: " << err;
        EXPECT_NE(err.find("[oVertaUpdate] Exit.\n"), std::string::npos);
    }
}

INSTANTIATE_TEST_SUITE_P(LoadedLibrary, BrokenLibraryProcess, ::testing::Values(DeviceRoute::Library),
                         DeviceRouteName);

}  // namespace
}  // namespace overta::testing
