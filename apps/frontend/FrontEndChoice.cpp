#include "apps/frontend/FrontEndChoice.h"

#include <cstdlib>
#include <string_view>

namespace overta::frontend {

namespace {
bool Set(const char* value) { return value != nullptr && *value != '\0'; }
}  // namespace

std::optional<FrontEndKind> ChooseFrontEnd(const char* ui, const char* display, const char* waylandDisplay,
                                           std::string* error) {
    const bool haveDisplay = Set(display) || Set(waylandDisplay);
    const std::string_view choice = ui ? ui : "";
    if (choice.empty()) return haveDisplay ? FrontEndKind::Gui : FrontEndKind::Console;
    if (choice == "console") return FrontEndKind::Console;
    if (choice == "gui") {
        if (haveDisplay) return FrontEndKind::Gui;
        if (error) *error = "OVERTA_UI=gui but no display (neither DISPLAY nor WAYLAND_DISPLAY is set)";
        return std::nullopt;
    }
    if (error) *error = "OVERTA_UI=" + std::string(choice) + " is not a front end (console or gui)";
    return std::nullopt;
}

std::optional<FrontEndKind> ChooseFrontEnd(std::string* error) {
    return ChooseFrontEnd(std::getenv(kUiVariable), std::getenv("DISPLAY"), std::getenv("WAYLAND_DISPLAY"), error);
}

}  // namespace overta::frontend
