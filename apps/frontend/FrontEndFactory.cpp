/*
 * Builds the update tool's and the suite tool's front end from what ChooseFrontEnd decides. When
 * no choice can be made, nullptr comes back with `error` as ChooseFrontEnd set it. Otherwise the
 * window maker or the terminal maker is called.
 */
#include "apps/frontend/FrontEndFactory.h"

#include "apps/frontend/FrontEndChoice.h"
#include "console/ConsoleFrontEnd.h"
#include "gui/GuiFrontEnd.h"

namespace overta::frontend {

std::unique_ptr<UpdateFrontEnd> MakeUpdateFrontEnd(int& argc, char** argv, platform::DebugOutput& debug,
                                                   std::string* error) {
    const auto kind = ChooseFrontEnd(error);
    if (!kind) return nullptr;
    // Only the window maker gets argc and argv, since the window system may take its own options
    // out of them.
    if (*kind == FrontEndKind::Gui) return gui::MakeGuiUpdateFrontEnd(argc, argv, debug, error);
    return console::MakeConsoleUpdateFrontEnd(debug);
}

std::unique_ptr<suite::SuiteFrontEnd> MakeSuiteFrontEnd(int& argc, char** argv, std::string* error) {
    const auto kind = ChooseFrontEnd(error);
    if (!kind) return nullptr;
    if (*kind == FrontEndKind::Gui) return gui::MakeGuiSuiteFrontEnd(argc, argv, error);
    return console::MakeConsoleSuiteFrontEnd();
}

}  // namespace overta::frontend
