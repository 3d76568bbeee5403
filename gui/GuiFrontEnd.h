// The window front end of both tools: Qt's application object, the loop on
// its event loop, boxes and the file dialog as windows, the disclaimer
// window, the page's property sheet, the do-not-touch popup. The pause stays
// the terminal's (console/ConsolePausePrompt.h).
#pragma once

#include <memory>
#include <string>

#include "platform/DebugOutput.h"
#include "suite/SuiteFrontEnd.h"
#include "updater/app/UpdateFrontEnd.h"

namespace overta::gui {

// argc and argv must outlive the front end (Qt keeps them). `x11Display`:
// the X display the windows go to, empty when they go to none (the
// front-end choice decides). nullptr with `error` set when that display
// cannot be reached: Qt would end the program on its own, with lines of its
// own, so the tools check first and say so in one line.
std::unique_ptr<UpdateFrontEnd> MakeGuiUpdateFrontEnd(int& argc, char** argv, platform::DebugOutput& debug,
                                                      const std::string& x11Display, std::string* error);
std::unique_ptr<suite::SuiteFrontEnd> MakeGuiSuiteFrontEnd(int& argc, char** argv, const std::string& x11Display,
                                                           std::string* error);

}  // namespace overta::gui
