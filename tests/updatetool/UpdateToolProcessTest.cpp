// oVertaUpdate as a real program against a real ovsim.
#include "UpdateToolFixture.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <csignal>
#include <filesystem>
#include <functional>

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
    // The status is the banner's, repainted on its next tick.
    EXPECT_TRUE(tool->WaitForOutput("Status: Device installed. ")) << tool->Out();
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

// A settings file or disclaimer record that cannot be read reads as an empty
// file: the program ends as it does without the file (no switches: the
// production profile refuses the model), never with an abort or a hang.
TEST_F(UpdateToolProcess, AnUnreadableSettingsFileReadsAsNoFile) {
    StartSimulator("line1=6810");
    struct Case {
        const char* what;
        std::function<void(const std::filesystem::path&)> make;
    };
    const auto folderAt = [](const std::filesystem::path& p) { std::filesystem::create_directory(p); };
    const auto fifoAt = [](const std::filesystem::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); };
    const std::filesystem::path settings = folder_ / "oVertaUpdate.ini";
    const std::filesystem::path record = folder_ / "config" / "oVertaWorks.ini";
    const Case cases[] = {
        {"no settings file", [](const std::filesystem::path&) {}},
        {"settings file is a folder", [&](const std::filesystem::path&) { folderAt(settings); }},
        {"settings file is a FIFO", [&](const std::filesystem::path&) { fifoAt(settings); }},
        {"disclaimer record is a folder", [&](const std::filesystem::path&) { folderAt(record); }},
        {"disclaimer record is a FIFO", [&](const std::filesystem::path&) { fifoAt(record); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.make(folder_);
        auto tool = StartTool({}, "tool");
        const int code = tool->Wait();
        EXPECT_EQ(code, 0) << tool->Out() << tool->Err();
        EXPECT_NE(tool->Out().find("[oVertaUpdate] Check ModelName Fail!\n"), std::string::npos) << tool->Out();
        EXPECT_NE(tool->Err().find("[oVertaUpdate] Exit.\n"), std::string::npos) << tool->Err();
        std::filesystem::remove_all(settings);
        std::filesystem::remove_all(record);
    }
}

}  // namespace
}  // namespace overta::testing
