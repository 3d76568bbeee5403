// The terminal front end of both tools: the real-time loop, boxes as
// "[caption] text" lines, the file dialog and disclaimer as prompts, the page
// as text, the do-not-touch warning as a line.
#pragma once

#include <memory>

#include "platform/DebugOutput.h"
#include "suite/SuiteFrontEnd.h"
#include "updater/app/UpdateFrontEnd.h"

namespace overta::console {

std::unique_ptr<UpdateFrontEnd> MakeConsoleUpdateFrontEnd(platform::DebugOutput& debug);
std::unique_ptr<suite::SuiteFrontEnd> MakeConsoleSuiteFrontEnd();

}  // namespace overta::console
