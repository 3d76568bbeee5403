#include "apps/frontend/FrontEndChoice.h"

#include <string_view>

namespace overta::frontend {

namespace {

bool Set(const char* value) { return value != nullptr && *value != '\0'; }

// Where Qt's windows would go; nullopt when the window system it takes has
// no display. The x11Display of the result is set for X11 only.
std::optional<FrontEndChoice> WindowTarget(const UiSettings& s) {
    const FrontEndChoice x11{FrontEndKind::Gui, Set(s.display) ? s.display : ""};
    const FrontEndChoice elsewhere{FrontEndKind::Gui, ""};
    std::string_view platforms = Set(s.qtPlatform) ? s.qtPlatform : "";
    if (platforms.empty()) {
        if (Set(s.waylandDisplay)) return elsewhere;
        if (Set(s.display)) return x11;
        return std::nullopt;
    }
    // Qt tries the platforms of the list in order and takes the first that
    // starts; one without its display does not.
    while (!platforms.empty()) {
        const std::size_t end = platforms.find(';');
        const std::string_view entry = platforms.substr(0, end);
        platforms = end == std::string_view::npos ? std::string_view() : platforms.substr(end + 1);
        const std::string_view name = entry.substr(0, entry.find(':'));
        if (name.empty()) continue;
        if (name == "xcb") {
            if (Set(s.display)) return x11;
        } else if (name.starts_with("wayland")) {
            if (Set(s.waylandDisplay)) return elsewhere;
        } else if (Set(s.display) || Set(s.waylandDisplay)) {
            return elsewhere;
        }
    }
    return std::nullopt;
}

}  // namespace

namespace {

// OVERTA_UI's value when it names a front end (empty when unset); nullopt
// with `error` set when it names none.
std::optional<std::string_view> UiValue(const char* ui, std::string* error) {
    const std::string_view choice = ui ? ui : "";
    if (!choice.empty() && choice != "console" && choice != "gui") {
        if (error) *error = "OVERTA_UI=" + std::string(choice) + " is not a front end (console or gui)";
        return std::nullopt;
    }
    return choice;
}

}  // namespace

std::optional<FrontEndChoice> ChooseFrontEnd(const UiSettings& settings, std::string* error) {
    const auto value = UiValue(settings.ui, error);
    if (!value) return std::nullopt;
    const std::string_view choice = *value;
    if (choice == "console") return FrontEndChoice{};
    const std::optional<FrontEndChoice> windows = WindowTarget(settings);
    if (choice.empty()) return windows ? *windows : FrontEndChoice{};
    if (windows) return windows;
    if (error) {
        if (!Set(settings.display) && !Set(settings.waylandDisplay))
            *error = "OVERTA_UI=gui but no display (neither DISPLAY nor WAYLAND_DISPLAY is set)";
        else
            *error = "OVERTA_UI=gui but no display for QT_QPA_PLATFORM=" + std::string(settings.qtPlatform);
    }
    return std::nullopt;
}

std::optional<FrontEndChoice> ChooseDesktopFrontEnd(const char* ui, bool desktopAnswers, std::string* error) {
    const auto value = UiValue(ui, error);
    if (!value) return std::nullopt;
    if (*value == "console" || (value->empty() && !desktopAnswers)) return FrontEndChoice{};
    if (desktopAnswers) return FrontEndChoice{FrontEndKind::Gui, ""};
    if (error) *error = "OVERTA_UI=gui but no desktop to show windows on";
    return std::nullopt;
}

}  // namespace overta::frontend
