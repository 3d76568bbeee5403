/*
 * Loads the window front end's shared module and fills a GuiModule with one entry point per name
 * in OVERTA_GUI_MODULE_FUNCTIONS.
 */
#include "apps/frontend/GuiModule.h"

#include <iterator>

#include "platform/LoadableModule.h"

namespace overta::frontend {

std::unique_ptr<const GuiModule> LoadGuiModule(const std::string& path, std::string* error) {
#define OVERTA_GUI_NAME(name) #name,
    // The same list macro builds these names and the assignments below, so entries[i] lands in the
    // i-th function pointer.
    static constexpr const char* kNames[] = {OVERTA_GUI_MODULE_FUNCTIONS(OVERTA_GUI_NAME)};
#undef OVERTA_GUI_NAME
    void* entries[std::size(kNames)] = {};
    // A refused module returns nullptr with `error` as LoadModule set it.
    if (!platform::LoadModule(path, "window front end", gui::kGuiModuleInterfaceVersion, kNames, entries, error))
        return nullptr;
    auto module = std::make_unique<GuiModule>();
    std::size_t at = 0;
#define OVERTA_GUI_ASSIGN(name) module->name = reinterpret_cast<decltype(module->name)>(entries[at++]);
    OVERTA_GUI_MODULE_FUNCTIONS(OVERTA_GUI_ASSIGN)
#undef OVERTA_GUI_ASSIGN
    return module;
}

std::string GuiModulePath() { return platform::ModuleBesideProgram(gui::kGuiModuleFileName); }

}  // namespace overta::frontend
