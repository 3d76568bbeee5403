// The window front end as a module: what the loader refuses, the module the
// build makes, and the tools started beside a missing or broken one.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <thread>

#include "apps/frontend/GuiModule.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/TestFolder.h"

namespace overta::frontend {
namespace {

using overta::testing::ChildProcess;

class GuiModuleTest : public ::testing::Test {
protected:
    GuiModuleTest() : folder_(overta::testing::MakeTestFolder("overta-gui-module")) {}
    ~GuiModuleTest() override { std::filesystem::remove_all(folder_); }

    std::string Path(const std::string& name) const { return (folder_ / name).string(); }

    std::filesystem::path folder_;
};

TEST_F(GuiModuleTest, TheLoaderRefusesAModuleItCannotUseInOneLine) {
    std::ofstream(folder_ / "text.so") << "not a shared object\n";
    const std::string wrong = WRONG_VERSION_MODULE;
    const std::string noMakers = WITHOUT_MAKERS_MODULE;
    const struct {
        std::string path;
        std::string error;  // the whole line, or its beginning when it ends with the loader's reason
        bool whole;
    } cases[] = {
        {Path("missing.so"), "window front end " + Path("missing.so") + ": cannot be loaded: ", false},
        {Path("text.so"), "window front end " + Path("text.so") + ": cannot be loaded: ", false},
        {wrong, "window front end " + wrong + ": implements interface version 2, this program needs version 1", true},
        {noMakers, "window front end " + noMakers + ": lacks OvertaGuiMakeUpdateFrontEnd, OvertaGuiMakeSuiteFrontEnd",
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        std::string error;
        EXPECT_EQ(LoadGuiModule(c.path, &error), nullptr);
        if (c.whole) {
            EXPECT_EQ(error, c.error);
        } else {
            EXPECT_EQ(error.substr(0, c.error.size()), c.error);
            EXPECT_GT(error.size(), c.error.size()) << "the reason is said";
        }
        EXPECT_EQ(error.find('\n'), std::string::npos);
    }
}

TEST_F(GuiModuleTest, TheBuiltModuleHasEveryEntryPointOfThisVersion) {
    std::string error;
    const auto module = LoadGuiModule(OVERTA_GUI_MODULE, &error);
    ASSERT_NE(module, nullptr) << error;
    EXPECT_EQ(module->OvertaGuiInterfaceVersion(), 1u);
    EXPECT_NE(module->OvertaGuiMakeUpdateFrontEnd, nullptr);
    EXPECT_NE(module->OvertaGuiMakeSuiteFrontEnd, nullptr);
    EXPECT_EQ(error, "");
}

// The tools copied into a folder of their own, as a station installs them.
class ToolsBesideTheModuleTest : public GuiModuleTest {
protected:
    ToolsBesideTheModuleTest() {
        for (const char* tool : {OVERTA_UPDATE_TOOL, OVERTA_SUITE_TOOL})
            std::filesystem::copy_file(tool, folder_ / std::filesystem::path(tool).filename());
        std::filesystem::create_directories(folder_ / "home");
    }

    struct Run {
        int code;
        std::string out;
        std::string err;
    };
    // The update tool without a controller stops at its first check; the
    // uniformity tool is asked for its table.
    Run Start(const std::string& program, std::map<std::string, std::string> settings) const {
        settings.insert({{"OVERTA_HOME", Path("home")},
                         {"OVERTA_DEVICE", "sim:" + Path("none.sock")},
                         {"OVERTA_HISTORY", "sqlite:" + Path("history.sqlite")},
                         {"XDG_CONFIG_HOME", Path("config")}});
        const bool suite = std::filesystem::path(program).filename() == "oVerta8350Suite";
        ChildProcess child(program, suite ? std::vector<std::string>{"-cDumpUniformityTable"} : std::vector<std::string>{},
                           settings, folder_, "tool");
        const int code = child.Wait();
        return {code, child.Out(), child.Err()};
    }

    static constexpr std::pair<const char*, const char*> kTools[] = {{OVERTA_UPDATE_TOOL, "oVertaUpdate"},
                                                                     {OVERTA_SUITE_TOOL, "oVerta8350Suite"}};
};

TEST_F(ToolsBesideTheModuleTest, TheTerminalNeedsNoModuleAndTheWindowsRefuseAMissingOrBrokenOne) {
    for (const auto& [built, name] : kTools) {
        SCOPED_TRACE(name);
        const std::string copy = Path(name);
        const std::string module = Path("liboverta_gui.so");
        std::filesystem::remove(module);

        // On the terminal the copy without a module runs as the build's own.
        const Run reference = Start(built, {{"OVERTA_UI", "console"}});
        const Run alone = Start(copy, {{"OVERTA_UI", "console"}});
        EXPECT_EQ(alone.code, reference.code);
        EXPECT_EQ(alone.out, reference.out);
        EXPECT_EQ(alone.err, "");
        EXPECT_NE(alone.out, "");

        const std::map<std::string, std::string> windows{
            {"OVERTA_UI", "gui"}, {"DISPLAY", ":0"}, {"WAYLAND_DISPLAY", ""}, {"QT_QPA_PLATFORM", ""}};
        const std::string prefix =
            std::string(name) + ": window front end " + module + ": cannot be loaded: " + module + ": ";
        for (const char* content : {"", "not a shared object\n"}) {
            SCOPED_TRACE(content[0] ? "broken module" : "no module");
            if (content[0]) std::ofstream(module) << content;
            const Run refused = Start(copy, windows);
            EXPECT_EQ(refused.code, 2);
            EXPECT_EQ(refused.err.substr(0, prefix.size()), prefix);
            EXPECT_EQ(std::count(refused.err.begin(), refused.err.end(), '\n'), 1) << refused.err;
            EXPECT_EQ(refused.out, "");
        }
    }
}

// With the module beside them the copies open their windows (Qt's offscreen
// platform here): no line on the terminal, and each waits on its first box
// (no controller) until it is ended.
TEST_F(ToolsBesideTheModuleTest, TheWindowsComeFromTheModuleBesideTheTool) {
    std::filesystem::copy_file(OVERTA_GUI_MODULE, folder_ / "liboverta_gui.so");
    for (const auto& [built, name] : kTools) {
        SCOPED_TRACE(name);
        const bool suite = std::string(name) == "oVerta8350Suite";
        ChildProcess child(Path(name), suite ? std::vector<std::string>{"-cDumpUniformityTable"} : std::vector<std::string>{},
                           {{"OVERTA_UI", "gui"},
                            {"QT_QPA_PLATFORM", "offscreen"},
                            {"DISPLAY", ":overta-none"},
                            {"WAYLAND_DISPLAY", ""},
                            {"OVERTA_HOME", Path("home")},
                            {"OVERTA_DEVICE", "sim:" + Path("none.sock")},
                            {"OVERTA_HISTORY", "sqlite:" + Path("history.sqlite")},
                            {"XDG_CONFIG_HOME", Path("config")}},
                           folder_, "windows");
        ASSERT_TRUE(child.Started());
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        EXPECT_TRUE(child.Running()) << child.Err();
        child.Signal(SIGTERM);
        const int code = child.Wait();
        if (!suite) {
            EXPECT_EQ(code, 0) << "SIGTERM ends the update tool as closing its window does";
        }
        EXPECT_EQ(child.Out(), "");
        // Qt's offscreen platform says things of its own; the tool says nothing.
        EXPECT_EQ(child.Err().find(std::string(name) + ": "), std::string::npos) << child.Err();
    }
}

// The display the windows would go to is decided in one place: Qt's X11
// platform asked for without DISPLAY has none, even with a Wayland display.
TEST_F(ToolsBesideTheModuleTest, TheWindowsOfAPlatformWithoutItsDisplayEndWithOneLine) {
    for (const auto& [built, name] : kTools) {
        SCOPED_TRACE(name);
        const Run run = Start(built, {{"OVERTA_UI", "gui"},
                                      {"QT_QPA_PLATFORM", "xcb"},
                                      {"DISPLAY", ""},
                                      {"WAYLAND_DISPLAY", "wayland-overta-none"}});
        EXPECT_EQ(run.code, 2);
        EXPECT_EQ(run.err, std::string(name) + ": OVERTA_UI=gui but no display for QT_QPA_PLATFORM=xcb\n");
    }
}

}  // namespace
}  // namespace overta::frontend
