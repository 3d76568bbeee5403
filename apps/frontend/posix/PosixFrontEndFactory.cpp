#include "apps/frontend/FrontEndFactory.h"

#include "apps/frontend/FrontEndChoice.h"
#include "apps/frontend/GuiModule.h"
#include "console/ConsoleFrontEnd.h"

namespace overta::frontend {

std::unique_ptr<UpdateFrontEnd> MakeUpdateFrontEnd(int& argc, char** argv, platform::DebugOutput& debug,
                                                   std::string* error) {
    const auto choice = ChooseFrontEnd(error);
    if (!choice) return nullptr;
    if (choice->kind == FrontEndKind::Console) return console::MakeConsoleUpdateFrontEnd(debug);
    // A tool makes one front end; the module stays loaded for its objects.
    const auto module = LoadGuiModule(GuiModulePath(), error);
    if (module == nullptr) return nullptr;
    return std::unique_ptr<UpdateFrontEnd>(
        module->OvertaGuiMakeUpdateFrontEnd(&argc, argv, &debug, &choice->x11Display, error));
}

std::unique_ptr<suite::SuiteFrontEnd> MakeSuiteFrontEnd(int& argc, char** argv, std::string* error) {
    const auto choice = ChooseFrontEnd(error);
    if (!choice) return nullptr;
    if (choice->kind == FrontEndKind::Console) return console::MakeConsoleSuiteFrontEnd();
    // A tool makes one front end; the module stays loaded for its objects.
    const auto module = LoadGuiModule(GuiModulePath(), error);
    if (module == nullptr) return nullptr;
    return std::unique_ptr<suite::SuiteFrontEnd>(
        module->OvertaGuiMakeSuiteFrontEnd(&argc, argv, &choice->x11Display, error));
}

}  // namespace overta::frontend
