// The window front end of both tools on Windows, with the system's own
// windows: the loop on the thread's message queue, boxes and the open-file
// dialog as the system's, the disclaimer window, the page's property sheet
// built from dialog template 129, the do-not-touch popup. The pause stays
// the console's (console/ConsolePausePrompt.h). The update tool hides a
// console the desktop made for it alone.
#pragma once

#include <memory>
#include <string>

#include "platform/DebugOutput.h"
#include "suite/SuiteFrontEnd.h"
#include "updater/app/UpdateFrontEnd.h"

namespace overta::win32 {

// Whether this process can show windows: a desktop takes a top-level window
// (a service, or Wine without a display, has none).
bool DesktopAnswers();

std::unique_ptr<UpdateFrontEnd> MakeWin32UpdateFrontEnd(platform::DebugOutput& debug);
std::unique_ptr<suite::SuiteFrontEnd> MakeWin32SuiteFrontEnd();

}  // namespace overta::win32
