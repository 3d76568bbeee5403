/*
 * Reads the four variables from the environment, where an unset one stays nullptr, and applies the
 * shared choice rule.
 */
#include <cstdlib>

#include "apps/frontend/FrontEndChoice.h"

namespace overta::frontend {

std::optional<FrontEndChoice> ChooseFrontEnd(std::string* error) {
    return ChooseFrontEnd({std::getenv(kUiVariable), std::getenv("QT_QPA_PLATFORM"), std::getenv("DISPLAY"),
                           std::getenv("WAYLAND_DISPLAY")},
                          error);
}

}  // namespace overta::frontend
