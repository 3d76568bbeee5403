// The window front end as a loadable module (liboverta_gui.so beside the
// tools): the only names it exports, and what the tools resolve in it.
//
// The tools link no window system. Only when the windows are chosen do they
// load the module (apps/frontend/GuiModule.h), so a start on the terminal maps
// neither Qt nor the X libraries. The module is built with the tools and
// ships with them; the interface version guards against a module of another
// build left beside a program, whose objects would not match this one's.
//
// The functions return objects the caller owns and deletes (their
// destructors run in the module, which is never unloaded).
#pragma once

#include <cstdint>
#include <string>

namespace overta {
class UpdateFrontEnd;
namespace platform {
class DebugOutput;
}
namespace suite {
class SuiteFrontEnd;
}
}  // namespace overta

namespace overta::gui {

inline constexpr const char* kGuiModuleFileName = "liboverta_gui.so";

// Raised whenever the types that cross between a tool and the module change.
inline constexpr std::uint32_t kGuiModuleInterfaceVersion = 1;

}  // namespace overta::gui

// Every entry point as X(name), in the order the loader resolves them.
#define OVERTA_GUI_MODULE_FUNCTIONS(X) \
    X(OvertaGuiInterfaceVersion)       \
    X(OvertaGuiMakeUpdateFrontEnd)     \
    X(OvertaGuiMakeSuiteFrontEnd)

extern "C" {

std::uint32_t OvertaGuiInterfaceVersion();

// `x11Display`: the X display to check before Qt opens it (Qt would end the
// program on its own when it cannot), empty when the windows go elsewhere.
// nullptr with `error` set to one line when the display cannot be reached.
// argc and argv must outlive the front end (Qt keeps them).
overta::UpdateFrontEnd* OvertaGuiMakeUpdateFrontEnd(int* argc, char** argv, overta::platform::DebugOutput* debug,
                                                    const std::string* x11Display, std::string* error);
overta::suite::SuiteFrontEnd* OvertaGuiMakeSuiteFrontEnd(int* argc, char** argv, const std::string* x11Display,
                                                         std::string* error);
}
