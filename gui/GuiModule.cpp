// The entry points of liboverta_gui.so, the only names it exports (the rest
// of the module is built with hidden visibility).
#include "gui/GuiModuleInterface.h"

#include "gui/GuiFrontEnd.h"

// Gives the five entry points below default visibility, so they stay exported while the rest of
// the module is hidden.
#define OVERTA_GUI_EXPORT __attribute__((visibility("default")))

extern "C" {

// The loader compares this with its own version before it calls either factory.
OVERTA_GUI_EXPORT std::uint32_t OvertaGuiInterfaceVersion() { return overta::gui::kGuiModuleInterfaceVersion; }

// Every pointer argument is dereferenced, so none may be null.
OVERTA_GUI_EXPORT overta::UpdateFrontEnd* OvertaGuiMakeUpdateFrontEnd(int* argc, char** argv,
                                                                      overta::platform::DebugOutput* debug,
                                                                      const std::string* x11Display,
                                                                      std::string* error) {
    // release hands ownership of the new front end to the caller; a null result passes through as
    // it is.
    return overta::gui::MakeGuiUpdateFrontEnd(*argc, argv, *debug, *x11Display, error).release();
}

// The same contract as the update factory, without debug output.
OVERTA_GUI_EXPORT overta::suite::SuiteFrontEnd* OvertaGuiMakeSuiteFrontEnd(int* argc, char** argv,
                                                                          const std::string* x11Display,
                                                                          std::string* error) {
    return overta::gui::MakeGuiSuiteFrontEnd(*argc, argv, *x11Display, error).release();
}
}
