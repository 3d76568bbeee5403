// Which front end a tool runs with, and where its windows go. OVERTA_UI
// chooses the front end when set: "console" the terminal, "gui" the windows;
// unset or empty, the windows when a display is there and the terminal
// otherwise, so a tool started by a line script on a machine without a
// display behaves as it always has.
//
// A display is there when the window system Qt will take has one: the first
// platform of QT_QPA_PLATFORM (a ';' list, each with optional ":options")
// whose display variable is set — DISPLAY for "xcb", WAYLAND_DISPLAY for
// "wayland…", either for the others — or, with QT_QPA_PLATFORM unset,
// WAYLAND_DISPLAY, else DISPLAY. This is the one place that decides it: the
// window front end only checks that the X display chosen here answers.
//
// "gui" without a display, or any other value, is an error: a station
// configured for windows must not fall back to the terminal unnoticed.
//
// On Windows the windows are the system's own, and the display is the
// desktop: a process that can make a top-level window has one (a service,
// or Wine without a display, has none). The rest of the rule is the same.
#pragma once

#include <optional>
#include <string>

namespace overta::frontend {

inline constexpr const char* kUiVariable = "OVERTA_UI";

enum class FrontEndKind { Console, Gui };

struct FrontEndChoice {
    FrontEndKind kind = FrontEndKind::Console;
    // The X display the windows open on; empty on the terminal and when the
    // windows go to another window system (Wayland, Qt's offscreen, ...).
    std::string x11Display;

    friend bool operator==(const FrontEndChoice&, const FrontEndChoice&) = default;
};

// The variables' values (nullptr: unset).
struct UiSettings {
    const char* ui = nullptr;          // OVERTA_UI
    const char* qtPlatform = nullptr;  // QT_QPA_PLATFORM
    const char* display = nullptr;     // DISPLAY
    const char* waylandDisplay = nullptr;  // WAYLAND_DISPLAY
};

// nullopt with `error` set to one line when the choice cannot be made.
std::optional<FrontEndChoice> ChooseFrontEnd(const UiSettings& settings, std::string* error);

// The same rule on Windows: `ui` is OVERTA_UI's value (nullptr: unset).
std::optional<FrontEndChoice> ChooseDesktopFrontEnd(const char* ui, bool desktopAnswers, std::string* error);

// The choice with the process's environment (and, on Windows, its desktop).
std::optional<FrontEndChoice> ChooseFrontEnd(std::string* error);

}  // namespace overta::frontend
