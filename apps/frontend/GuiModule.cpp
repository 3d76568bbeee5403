#include "apps/frontend/GuiModule.h"

#include <dlfcn.h>

#include "platform/ProgramFolder.h"

namespace overta::frontend {

namespace {
std::string DlError() {
    const char* text = ::dlerror();
    return text != nullptr ? text : "unknown reason";
}
}  // namespace

std::unique_ptr<const GuiModule> LoadGuiModule(const std::string& path, std::string* error) {
    const auto fail = [&](const std::string& why) {
        if (error != nullptr) *error = "window front end " + path + ": " + why;
        return nullptr;
    };
    ::dlerror();
    void* library = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) return fail("cannot be loaded: " + DlError());

    auto module = std::make_unique<GuiModule>();
    std::string missing;
#define OVERTA_GUI_RESOLVE(name)                                                             \
    module->name = reinterpret_cast<decltype(module->name)>(::dlsym(library, #name));      \
    if (module->name == nullptr) missing += (missing.empty() ? "" : ", ") + std::string(#name);
    OVERTA_GUI_MODULE_FUNCTIONS(OVERTA_GUI_RESOLVE)
#undef OVERTA_GUI_RESOLVE

    // The version first: a module of another build may well lack entry points
    // of this one, and its version is then the real reason.
    if (module->OvertaGuiInterfaceVersion != nullptr) {
        const std::uint32_t version = module->OvertaGuiInterfaceVersion();
        if (version != gui::kGuiModuleInterfaceVersion) {
            ::dlclose(library);
            return fail("implements interface version " + std::to_string(version) + ", this program needs version " +
                        std::to_string(gui::kGuiModuleInterfaceVersion));
        }
    }
    if (!missing.empty()) {
        ::dlclose(library);
        return fail("lacks " + missing);
    }
    // Never closed from here on (see the header).
    return module;
}

std::string GuiModulePath() { return platform::FolderOf(platform::ModuleFileName()) + gui::kGuiModuleFileName; }

}  // namespace overta::frontend
