// The window front end of both tools: Qt's application object, the loop on
// its event loop, boxes and the file dialog as windows, the disclaimer
// window, the page's property sheet, the do-not-touch popup. The pause stays
// the terminal's (console/ConsolePausePrompt.h).
#pragma once

#include <memory>

#include "platform/DebugOutput.h"
#include "suite/SuiteFrontEnd.h"
#include "updater/app/UpdateFrontEnd.h"

namespace overta::gui {

// argc and argv must outlive the front end (Qt keeps them).
std::unique_ptr<UpdateFrontEnd> MakeGuiUpdateFrontEnd(int& argc, char** argv, platform::DebugOutput& debug);
std::unique_ptr<suite::SuiteFrontEnd> MakeGuiSuiteFrontEnd(int& argc, char** argv);

}  // namespace overta::gui
