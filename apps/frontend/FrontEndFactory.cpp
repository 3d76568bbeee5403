#include "apps/frontend/FrontEndFactory.h"

#include "apps/frontend/FrontEndChoice.h"
#include "console/ConsoleFrontEnd.h"

namespace overta::frontend {

std::unique_ptr<UpdateFrontEnd> MakeUpdateFrontEnd(int& argc, char** argv, platform::DebugOutput& debug,
                                                   std::string* error) {
    const auto kind = ChooseFrontEnd(error);
    if (!kind) return nullptr;
    (void)argc, (void)argv;
    if (*kind == FrontEndKind::Gui) {
        if (error) *error = "the window front end is not part of this build";
        return nullptr;
    }
    return console::MakeConsoleUpdateFrontEnd(debug);
}

std::unique_ptr<suite::SuiteFrontEnd> MakeSuiteFrontEnd(int& argc, char** argv, std::string* error) {
    (void)argc, (void)argv;
    const auto kind = ChooseFrontEnd(error);
    if (!kind) return nullptr;
    if (*kind == FrontEndKind::Gui) {
        if (error) *error = "the window front end is not part of this build";
        return nullptr;
    }
    return console::MakeConsoleSuiteFrontEnd();
}

}  // namespace overta::frontend
