// Which front end a tool takes from OVERTA_UI and the display variables.
#include <gtest/gtest.h>

#include "apps/frontend/FrontEndChoice.h"

namespace overta::frontend {
namespace {

TEST(FrontEndChoiceTest, TheSettingForcesAndTheDisplayDecidesOtherwise) {
    constexpr auto C = FrontEndKind::Console;
    constexpr auto G = FrontEndKind::Gui;
    const struct {
        const char* ui;
        const char* display;
        const char* wayland;
        std::optional<FrontEndKind> expected;
    } cases[] = {
        {nullptr, nullptr, nullptr, C},   {nullptr, ":0", nullptr, G},      {nullptr, nullptr, "wayland-0", G},
        {"", "", "", C},                  {"", ":1", "", G},                {"console", ":0", "wayland-0", C},
        {"console", nullptr, nullptr, C}, {"gui", ":0", nullptr, G},        {"gui", nullptr, "wayland-0", G},
        {"gui", nullptr, nullptr, std::nullopt},                            {"gui", "", "", std::nullopt},
        {"GUI", ":0", nullptr, std::nullopt},                               {"window", ":0", nullptr, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.ui ? c.ui : "(unset)") + " / " + (c.display ? c.display : "(unset)") + " / " +
                     (c.wayland ? c.wayland : "(unset)"));
        std::string error;
        EXPECT_EQ(ChooseFrontEnd(c.ui, c.display, c.wayland, &error), c.expected);
        EXPECT_EQ(error.empty(), c.expected.has_value()) << error;
    }
}

TEST(FrontEndChoiceTest, TheErrorsSayWhatIsWrongOnOneLine) {
    std::string error;
    ChooseFrontEnd("gui", nullptr, nullptr, &error);
    EXPECT_EQ(error, "OVERTA_UI=gui but no display (neither DISPLAY nor WAYLAND_DISPLAY is set)");
    ChooseFrontEnd("tty", nullptr, nullptr, &error);
    EXPECT_EQ(error, "OVERTA_UI=tty is not a front end (console or gui)");
}

}  // namespace
}  // namespace overta::frontend
