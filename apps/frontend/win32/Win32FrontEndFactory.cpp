/*
 * Makes the tools' front ends on Windows: the terminal's when the console is chosen, else the
 * system's windows, which are linked in rather than loaded.
 */
#include "apps/frontend/FrontEndChoice.h"
#include "apps/frontend/FrontEndFactory.h"
#include "console/ConsoleFrontEnd.h"
#include "win32/Win32FrontEnd.h"

namespace overta::frontend {

// The system's windows are linked in: they need nothing a station lacks.
std::unique_ptr<UpdateFrontEnd> MakeUpdateFrontEnd(int&, char**, platform::DebugOutput& debug, std::string* error) {
    // The window system takes no options here, so argc and argv go unused.
    const auto choice = ChooseFrontEnd(error);
    // A failed choice returns nullptr with `error` as ChooseFrontEnd set it.
    if (!choice) return nullptr;
    if (choice->kind == FrontEndKind::Console) return console::MakeConsoleUpdateFrontEnd(debug);
    return win32::MakeWin32UpdateFrontEnd(debug);
}

std::unique_ptr<suite::SuiteFrontEnd> MakeSuiteFrontEnd(int&, char**, std::string* error) {
    const auto choice = ChooseFrontEnd(error);
    if (!choice) return nullptr;
    if (choice->kind == FrontEndKind::Console) return console::MakeConsoleSuiteFrontEnd();
    return win32::MakeWin32SuiteFrontEnd();
}

}  // namespace overta::frontend
