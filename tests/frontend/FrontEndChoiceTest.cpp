// Which front end a tool takes from OVERTA_UI, QT_QPA_PLATFORM and the
// display variables, and which X display the windows then check.
#include <gtest/gtest.h>

#include "apps/frontend/FrontEndChoice.h"

namespace overta::frontend {
namespace {

// Each row goes through ChooseFrontEnd. The rows also show four rules: a platform's options after
// a colon are ignored, so "xcb:nograb" acts as "xcb"; an empty variable counts as unset; a list
// made only of separators gives the console even with DISPLAY set; and OVERTA_UI is matched case
// by case, so "GUI" is refused.
TEST(FrontEndChoiceTest, TheSettingForcesAndTheDisplayOfQtsPlatformDecidesOtherwise) {
    // The default-constructed choice is the console, which needs no display.
    const FrontEndChoice console{};
    // Windows on a display other than X11, such as Wayland or Qt's offscreen platform, carry no X
    // display name to check.
    const FrontEndChoice elsewhere{FrontEndKind::Gui, ""};
    // Builds the X11 choice from the DISPLAY value it should carry, e.g. ":2" for the row that
    // names xcb with DISPLAY ":2".
    const auto x11 = [](const char* display) { return FrontEndChoice{FrontEndKind::Gui, display}; };
    const struct {
        UiSettings settings;  // OVERTA_UI, QT_QPA_PLATFORM, DISPLAY, WAYLAND_DISPLAY
        // std::nullopt marks a refusal: no front end is chosen and an error text is written
        // instead.
        std::optional<FrontEndChoice> expected;
    } cases[] = {
        // Nothing asked: a display variable decides; Wayland before X11.
        {{nullptr, nullptr, nullptr, nullptr}, console},
        {{nullptr, nullptr, ":0", nullptr}, x11(":0")},
        {{nullptr, nullptr, nullptr, "wayland-0"}, elsewhere},
        {{nullptr, nullptr, ":0", "wayland-0"}, elsewhere},
        {{"", "", "", ""}, console},
        {{"", nullptr, ":1", ""}, x11(":1")},
        // Qt's platform named: its own display variable decides.
        {{nullptr, "xcb", nullptr, "wayland-0"}, console},
        {{nullptr, "xcb", ":2", "wayland-0"}, x11(":2")},
        {{nullptr, "wayland", ":0", nullptr}, console},
        {{nullptr, "wayland-egl", nullptr, "wayland-1"}, elsewhere},
        {{nullptr, "offscreen", nullptr, nullptr}, console},
        {{nullptr, "offscreen:configfile=/x.json", ":0", nullptr}, elsewhere},
        {{nullptr, "xcb:nograb", ":3", nullptr}, x11(":3")},
        // A list: the first platform whose display is there.
        {{nullptr, "wayland;xcb", ":0", nullptr}, x11(":0")},
        {{nullptr, "xcb;wayland", nullptr, "wayland-0"}, elsewhere},
        {{nullptr, ";", ":0", nullptr}, console},
        // Forced.
        {{"console", nullptr, ":0", "wayland-0"}, console},
        {{"console", nullptr, nullptr, nullptr}, console},
        {{"gui", nullptr, ":0", nullptr}, x11(":0")},
        {{"gui", nullptr, nullptr, "wayland-0"}, elsewhere},
        {{"gui", nullptr, nullptr, nullptr}, std::nullopt},
        {{"gui", "", "", ""}, std::nullopt},
        {{"gui", "xcb", nullptr, "wayland-0"}, std::nullopt},
        {{"gui", "wayland", ":0", nullptr}, std::nullopt},
        {{"GUI", nullptr, ":0", nullptr}, std::nullopt},
        {{"window", nullptr, ":0", nullptr}, std::nullopt},
    };
    // Keeps unset and empty apart in the trace: nullptr prints as (unset) while "" prints as
    // nothing, so rows that differ only in that are still told apart.
    const auto shown = [](const char* value) { return std::string(value ? value : "(unset)"); };
    for (const auto& c : cases) {
        SCOPED_TRACE(shown(c.settings.ui) + " / " + shown(c.settings.qtPlatform) + " / " + shown(c.settings.display) +
                     " / " + shown(c.settings.waylandDisplay));
        std::string error;
        EXPECT_EQ(ChooseFrontEnd(c.settings, &error), c.expected);
        // A choice and an error never come together: the text is empty exactly when a front end is
        // chosen, and it is printed when this check fails.
        EXPECT_EQ(error.empty(), c.expected.has_value()) << error;
    }
}

// Exact texts, each without a newline, for the two missing-display refusals and for an unknown
// OVERTA_UI value.
TEST(FrontEndChoiceTest, TheErrorsSayWhatIsWrongOnOneLine) {
    const struct {
        UiSettings settings;
        const char* error;
    } cases[] = {
        {{"gui", nullptr, nullptr, nullptr}, "OVERTA_UI=gui but no display (neither DISPLAY nor WAYLAND_DISPLAY is set)"},
        {{"gui", "xcb", nullptr, "wayland-0"}, "OVERTA_UI=gui but no display for QT_QPA_PLATFORM=xcb"},
        {{"tty", nullptr, ":0", nullptr}, "OVERTA_UI=tty is not a front end (console or gui)"},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_EQ(ChooseFrontEnd(c.settings, &error), std::nullopt);
        EXPECT_EQ(error, c.error);
    }
}

// On Windows the display is the desktop: the same rule, the windows being
// the system's own.
TEST(FrontEndChoiceTest, OnWindowsTheDesktopTakesThePlaceOfTheDisplay) {
    // With a desktop the windows need no display name, so the Gui choice carries an empty one.
    const FrontEndChoice console{};
    const FrontEndChoice windows{FrontEndKind::Gui, ""};
    const struct {
        const char* ui;
        bool desktop;
        std::optional<FrontEndChoice> expected;
        const char* error;
    } cases[] = {
        {nullptr, true, windows, ""},
        {"", true, windows, ""},
        {nullptr, false, console, ""},
        {"console", true, console, ""},
        {"console", false, console, ""},
        {"gui", true, windows, ""},
        {"gui", false, std::nullopt, "OVERTA_UI=gui but no desktop to show windows on"},
        {"win32", true, std::nullopt, "OVERTA_UI=win32 is not a front end (console or gui)"},
    };
    // ChooseDesktopFrontEnd sees only OVERTA_UI and whether a desktop exists; the error stays
    // empty for every accepted row, including "gui" with a desktop.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.ui ? c.ui : "(unset)") + (c.desktop ? " with a desktop" : " without"));
        std::string error;
        EXPECT_EQ(ChooseDesktopFrontEnd(c.ui, c.desktop, &error), c.expected);
        EXPECT_EQ(error, c.error);
    }
}

}  // namespace
}  // namespace overta::frontend
