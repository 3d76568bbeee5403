#include <cstdlib>

#include "apps/frontend/FrontEndChoice.h"
#include "win32/Win32FrontEnd.h"

namespace overta::frontend {

std::optional<FrontEndChoice> ChooseFrontEnd(std::string* error) {
    const char* ui = std::getenv(kUiVariable);
    // The desktop is asked only when the windows may be chosen.
    const bool console = ui != nullptr && std::string_view(ui) == "console";
    return ChooseDesktopFrontEnd(ui, !console && win32::DesktopAnswers(), error);
}

}  // namespace overta::frontend
