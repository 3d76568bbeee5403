// oVertaUpdate as a real program against a real ovsim.
#include "UpdateToolFixture.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>

namespace overta::testing {
namespace {

// With -fu1 the tool stays up until signalled, so the test first waits for the title naming the
// model in brackets, then checks the controller lines in the output gathered by then, and ends the
// run with SIGTERM.
TEST_P(UpdateToolProcess, ShowsTheSimulatedControllerAndEndsOnTerminate) {
    StartSimulator("line1=6810");
    auto tool = StartTool({"-fu1"}, "tool");
    ASSERT_TRUE(tool->WaitForOutput("Title: oVertaUpdate v2.3.2.7 For ZK-Demo (KVC6810)\n")) << tool->Out();
    const std::string out = tool->Out();
    EXPECT_NE(out.find("Controller Type: KV8350\n"), std::string::npos);
    EXPECT_NE(out.find("Controller Model: P6810-8350\n"), std::string::npos);
    EXPECT_NE(out.find("Controller Version: 5.12\n"), std::string::npos);
    // The status is the banner's, repainted on its next tick.
    EXPECT_TRUE(tool->WaitForOutput("Status: Device installed. ")) << tool->Out();
    // After SIGTERM the exit code must still be 0, and stderr must show both the device
    // enumeration and the tool's own exit line.
    tool->Signal(SIGTERM);
    EXPECT_EQ(tool->Wait(), 0);
    const std::string err = tool->Err();
    EXPECT_NE(err.find("[oVertaUpdate] EnumerateHidDevices...OK"), std::string::npos);
    EXPECT_NE(err.find("[oVertaUpdate] Exit.\n"), std::string::npos);
}

TEST_P(UpdateToolProcess, WithoutASimulatorThereIsNoLink) {
    // The device settings point at a socket path in the test folder that no ovsim serves, so the
    // tool finds no controller, shows the No Link title with an unknown model, and quits with 0 on
    // SIGINT.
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
    // The second copy is started only once the first has printed its title, so it meets a copy
    // that is already up.
    ASSERT_TRUE(first->WaitForOutput("(KVC6810)")) << first->Out();
    auto second = StartTool({"-fu1"}, "second");
    EXPECT_EQ(second->Wait(), 0);
    // The refused copy's whole standard output is this one warning line, and its exit code is 0.
    EXPECT_EQ(second->Out(), "[Warning!] OVERTA_UPDATE is already running\n");
    // The refused copy took nothing from the first: it still runs and ends
    // normally when asked to.
    EXPECT_TRUE(first->Running());
    first->Signal(SIGTERM);
    EXPECT_EQ(first->Wait(), 0);
}

// With no switches the production profile applies, and it refuses the simulated 6810: the tool
// prints the model check failure and ends with code 0 without being signalled.
TEST_P(UpdateToolProcess, WithoutSwitchesAModelOutsideTheProductionProfileEndsTheProgram) {
    StartSimulator("line1=6810");
    auto tool = StartTool({}, "tool");
    EXPECT_EQ(tool->Wait(), 0);
    EXPECT_NE(tool->Out().find("[oVertaUpdate] Check ModelName Fail!\n"), std::string::npos) << tool->Out();
}

// A settings file or disclaimer record that cannot be read reads as an empty
// file: the program ends as it does without the file (no switches: the
// production profile refuses the model), never with an abort or a hang.
TEST_P(UpdateToolProcess, AnUnreadableSettingsFileReadsAsNoFile) {
    StartSimulator("line1=6810");
    struct Case {
        const char* what;
        std::function<void(const std::filesystem::path&)> make;
    };
    const auto folderAt = [](const std::filesystem::path& p) { std::filesystem::create_directory(p); };
    // An ASSERT inside a void lambda returns only from the lambda, so a failed mkfifo is recorded
    // but the case still runs.
    const auto fifoAt = [](const std::filesystem::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); };
    const std::filesystem::path settings = folder_ / "oVertaUpdate.ini";
    // The record sits under config because the fixture sets XDG_CONFIG_HOME to that folder.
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
        // Each case gets the folder, though the lambdas work on the captured settings and record
        // paths.
        c.make(folder_);
        auto tool = StartTool({}, "tool");
        const int code = tool->Wait();
        EXPECT_EQ(code, 0) << tool->Out() << tool->Err();
        EXPECT_NE(tool->Out().find("[oVertaUpdate] Check ModelName Fail!\n"), std::string::npos) << tool->Out();
        EXPECT_NE(tool->Err().find("[oVertaUpdate] Exit.\n"), std::string::npos) << tool->Err();
        // remove_all clears whatever the case made (a folder, a FIFO or nothing), so the next case
        // starts with neither file present.
        std::filesystem::remove_all(settings);
        std::filesystem::remove_all(record);
    }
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
        // StartToolWith takes these settings as given instead of Device(), so the broken library
        // is the route under test, while OVSIM_SOCKET still names the live simulator: No Link then
        // comes from the library alone.
        auto tool = StartToolWith({{"OVERTA_DEVICE", "lib:" + c.path}, {"OVSIM_SOCKET", socket_}}, {"-fu1"}, "tool");
        ASSERT_TRUE(tool->WaitForOutput("Status: Device removed. ")) << tool->Out() << tool->Err();
        EXPECT_NE(tool->Out().find("Title: oVertaUpdate v2.3.2.7 For ZK-Demo - No Link\n"), std::string::npos);
        tool->Signal(SIGINT);
        EXPECT_EQ(tool->Wait(), 0) << "ended by the signal's quit request, not by a crash";
        const std::string err = tool->Err();
        // The message prefix names the library path, and the reason must follow it somewhere after
        // its first occurrence.
        const std::string said = "oVertaUpdate: device library " + c.path + ": ";
        const std::size_t at = err.find(said);
        ASSERT_NE(at, std::string::npos) << err;
        EXPECT_NE(err.find(c.reason, at), std::string::npos) << err;
        // Searching again from one past the first match finds any second occurrence, which would
        // mean the reason was said more than once.
        EXPECT_EQ(err.find(said, at + 1), std::string::npos) << "said once: " << err;
        EXPECT_NE(err.find("[oVertaUpdate] Exit.\n"), std::string::npos);
    }
}

// Only the Library route is instantiated, since every case is about loading a device library;
// DeviceRouteName names the instance.
INSTANTIATE_TEST_SUITE_P(LoadedLibrary, BrokenLibraryProcess, ::testing::Values(DeviceRoute::Library),
                         DeviceRouteName);

}  // namespace
}  // namespace overta::testing
