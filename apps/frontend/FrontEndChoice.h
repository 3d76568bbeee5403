// Which front end a tool runs with. OVERTA_UI chooses it when set:
// "console" the terminal, "gui" the windows; unset or empty, the windows when
// a display is there (DISPLAY or WAYLAND_DISPLAY not empty) and the terminal
// otherwise, so a tool started by a line script on a machine without a
// display behaves as it always has.
//
// "gui" without a display, or any other value, is an error: a station
// configured for windows must not fall back to the terminal unnoticed.
#pragma once

#include <optional>
#include <string>

namespace overta::frontend {

inline constexpr const char* kUiVariable = "OVERTA_UI";

enum class FrontEndKind { Console, Gui };

// The variables' values (nullptr: unset). nullopt with `error` set when the
// choice cannot be made.
std::optional<FrontEndKind> ChooseFrontEnd(const char* ui, const char* display, const char* waylandDisplay,
                                           std::string* error);

// ChooseFrontEnd with the process's environment.
std::optional<FrontEndKind> ChooseFrontEnd(std::string* error);

}  // namespace overta::frontend
