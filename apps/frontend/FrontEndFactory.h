// The one place both tools get their front end: the terminal's or the
// windows', as ChooseFrontEnd decides. nullptr with `error` set (one line for
// the operator) when the choice cannot be made.
#pragma once

#include <memory>
#include <string>

#include "platform/DebugOutput.h"
#include "suite/SuiteFrontEnd.h"
#include "updater/app/UpdateFrontEnd.h"

namespace overta::frontend {

// argc and argv go to the window system (it may take its own options).
std::unique_ptr<UpdateFrontEnd> MakeUpdateFrontEnd(int& argc, char** argv, platform::DebugOutput& debug,
                                                   std::string* error);
std::unique_ptr<suite::SuiteFrontEnd> MakeSuiteFrontEnd(int& argc, char** argv, std::string* error);

}  // namespace overta::frontend
