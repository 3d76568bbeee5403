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

// argc and argv must outlive the front end (Qt keeps them). nullptr with
// `error` set when the display cannot be reached: Qt would end the program
// on its own, with lines of its own, so the tools check first and say so in
// one line.
std::unique_ptr<UpdateFrontEnd> MakeGuiUpdateFrontEnd(int& argc, char** argv, platform::DebugOutput& debug,
                                                      std::string* error);
std::unique_ptr<suite::SuiteFrontEnd> MakeGuiSuiteFrontEnd(int& argc, char** argv, std::string* error);

}  // namespace overta::gui
