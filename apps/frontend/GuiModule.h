// The window front end, loaded from liboverta_gui.so only when the windows
// are chosen (gui/GuiModuleInterface.h), as every module of the tools is
// loaded (platform/LoadableModule.h): a module that is missing, is not a
// shared object, has another interface version or lacks an entry point is
// refused with one line naming the file and why. A loaded module is never
// unloaded: the front end's objects and Qt's threads live in it.
#pragma once

#include <memory>
#include <string>

#include "gui/GuiModuleInterface.h"

namespace overta::frontend {

struct GuiModule {
#define OVERTA_GUI_FUNCTION_POINTER(name) decltype(&::name) name = nullptr;
    OVERTA_GUI_MODULE_FUNCTIONS(OVERTA_GUI_FUNCTION_POINTER)
#undef OVERTA_GUI_FUNCTION_POINTER
};

// The module at `path`, or nullptr with `error` set.
std::unique_ptr<const GuiModule> LoadGuiModule(const std::string& path, std::string* error);

// Where the tools look for it: beside the running executable (the program
// folder of OVERTA_HOME holds settings and images, not the tools' own code).
std::string GuiModulePath();

}  // namespace overta::frontend
