// The windows on a real X server: the test starts its own Xvfb (it picks a
// free display number itself, -displayfd), runs the page window's screenshot
// case and its start-order case (photographed from the screen) on it through
// Qt's X11 platform, checks the picture taken from the screen, and stops the
// server. Also: asking for the windows without any
// display ends with one line and exit code 2.
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <filesystem>
#include <cstdlib>
#include <fstream>
#include <map>

#include "tests/support/ChildProcess.h"
#include "tests/support/TestFolder.h"

namespace overta::gui {
namespace {

using overta::testing::ChildProcess;

class XvfbTest : public ::testing::Test {
protected:
    overta::testing::ScopedTestFolder scoped{"overta-xvfb"};
    const std::filesystem::path& folder = scoped.Path();
};

std::string Xvfb() {
    for (const char* path : {"/usr/bin/Xvfb", "/usr/local/bin/Xvfb"})
        if (::access(path, X_OK) == 0) return path;
    return {};
}

TEST_F(XvfbTest, TheUpdateWindowIsShownAndPhotographedOnARealXServer) {
    const std::string server = Xvfb();
    if (server.empty()) GTEST_SKIP() << "Xvfb is not installed (scripts/install-deps.sh installs it)";
    ChildProcess xvfb(server, {"-displayfd", "1", "-screen", "0", "1024x768x24", "-nolisten", "tcp"}, {}, folder,
                      "xvfb");
    ASSERT_TRUE(xvfb.Started());
    ASSERT_TRUE(xvfb.WaitForOutput("\n")) << xvfb.Err();
    const std::string display = ":" + xvfb.Out().substr(0, xvfb.Out().find('\n'));

    const auto shot = folder / "update-window.png";
    std::map<std::string, std::string> settings{{"DISPLAY", display},
                                                {"OVERTA_TEST_X11", "1"},
                                                {"QT_QPA_PLATFORM", "xcb"},
                                                {"WAYLAND_DISPLAY", ""},
                                                {"OVERTA_SHOT_PATH", shot.string()}};
    // Under the sanitizer run: the X keyboard library copies names with
    // strndup from buffers that are not terminated, which is sound (strndup
    // stops at its length), but strict string checks read on to a terminator
    // and report the bytes past the buffer. Only this child relaxes them.
    if (const char* asan = std::getenv("ASAN_OPTIONS"))
        settings["ASAN_OPTIONS"] = std::string(asan) + ":strict_string_checks=0";
    const int code = ChildProcess::Run(
        OVERTA_GUI_TESTS,
        {"--gtest_filter=PageWindowTest.ScreenshotDuringADownload:PageWindowTest.TheStartSequenceRunsBeforeTheWindowIsFirstShown"},
        settings, folder, "shot");
    std::ifstream out(folder / "shot.out");
    const std::string log((std::istreambuf_iterator<char>(out)), {});
    EXPECT_EQ(code, 0) << log;
    EXPECT_NE(log.find("[  PASSED  ] 2 tests"), std::string::npos) << log;
    ASSERT_TRUE(std::filesystem::exists(shot));
    std::ifstream png(shot, std::ios::binary);
    char signature[8] = {};
    png.read(signature, 8);
    EXPECT_EQ(std::string(signature + 1, 3), "PNG");
    EXPECT_GT(std::filesystem::file_size(shot), 1000u);

    xvfb.Signal(SIGTERM);
    EXPECT_EQ(xvfb.Wait(), 0);
}

TEST_F(XvfbTest, AskingForTheWindowsWithoutADisplayEndsWithOneLine) {
    const struct {
        const char* display;
        const char* line;
    } cases[] = {
        {"", "OVERTA_UI=gui but no display (neither DISPLAY nor WAYLAND_DISPLAY is set)\n"},
        // A display nobody answers on (a port nothing listens on).
        {"127.0.0.1:5999", "cannot open the display 127.0.0.1:5999\n"},
    };
    for (const auto& c : cases) {
        for (const auto& [program, name] : {std::pair{OVERTA_UPDATE_TOOL, "oVertaUpdate"},
                                            std::pair{OVERTA_SUITE_TOOL, "oVerta8350Suite"}}) {
            SCOPED_TRACE(std::string(name) + " DISPLAY=" + c.display);
            const int code = ChildProcess::Run(
                program, {"-cDumpUniformityTable"},
                {{"OVERTA_UI", "gui"}, {"DISPLAY", c.display}, {"WAYLAND_DISPLAY", ""}, {"QT_QPA_PLATFORM", ""},
                 {"OVERTA_HOME", folder.string()}, {"OVERTA_DEVICE", "sim:" + (folder / "none.sock").string()}},
                folder, "nodisplay");
            EXPECT_EQ(code, 2);
            std::ifstream err(folder / "nodisplay.err");
            const std::string text((std::istreambuf_iterator<char>(err)), {});
            EXPECT_EQ(text, std::string(name) + ": " + c.line);
        }
    }
}

}  // namespace
}  // namespace overta::gui
