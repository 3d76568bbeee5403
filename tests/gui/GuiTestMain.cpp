// The window tests' main: one Qt application for all cases, on the offscreen
// platform with one 1280 x 1024 screen at 96 dpi (offscreen-screen.json; set
// here, by the test, not by the machine) unless the Xvfb test runs this
// program on a real X server and says so with OVERTA_TEST_X11.
#include <gtest/gtest.h>

#include <QApplication>

#include <cstdlib>

#include "gui/GuiFonts.h"

int main(int argc, char** argv) {
    if (std::getenv("OVERTA_TEST_X11") == nullptr)
        setenv("QT_QPA_PLATFORM", "offscreen:configfile=" OVERTA_OFFSCREEN_SCREEN, 1);
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    overta::gui::InstallFontSubstitutes();
    return RUN_ALL_TESTS();
}
