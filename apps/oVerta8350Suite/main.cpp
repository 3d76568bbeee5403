// oVerta8350Suite: the uniformity table tool.
//
//   oVerta8350Suite -cCreateUniformityTable -v<threshold> [-disableLog] [-disableWarning]
//   oVerta8350Suite -cDumpUniformityTable
//
// Front end: the windows when a display is there (boxes, the full-screen
// do-not-touch popup), else the terminal (boxes as "[caption] text" lines,
// the warning as a line of its own); OVERTA_UI forces one. Device: the backend OVERTA_DEVICE names, by
// default the local ovsim. Files go to the program folder (OVERTA_HOME
// overrides it). The exit code is the command's result, 0 or -1..-4 (seen by
// a parent as 255..252).
#include <cstdio>
#include <string>
#include <vector>

#include "device/DeviceFactory.h"
#include "platform/DebugOutputFactory.h"
#include "apps/frontend/FrontEndFactory.h"
#include "platform/ProgramFolder.h"
#include "suite/SuiteApp.h"

int main(int argc, char** argv) {
    using namespace overta;
    auto debug = platform::MakeDebugOutput("oVerta8350Suite");
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    std::string error;
    auto frontEnd = frontend::MakeSuiteFrontEnd(argc, argv, &error);
    if (!frontEnd) {
        std::fprintf(stderr, "oVerta8350Suite: %s\n", error.c_str());
        return 2;
    }

    std::string deviceError;
    auto bridge = device::CreateHidBridge(&deviceError);
    if (!bridge) {
        std::fprintf(stderr, "oVerta8350Suite: %s\n", deviceError.c_str());
        return 2;
    }
    // A device library that cannot be used leaves a bridge that finds no
    // controller; the reason is said here, once.
    if (!deviceError.empty()) std::fprintf(stderr, "oVerta8350Suite: %s\n", deviceError.c_str());

    suite::SuiteServices services{*bridge, frontEnd->Loop(), frontEnd->Boxes(), *debug, frontEnd->Warning(),
                                  platform::ProgramFolder(), arguments};
    suite::COVerta8350SuiteApp app(std::move(services));
    app.InitInstance();
    const int exitCode = app.ExitInstance();
    std::fflush(stdout);
    return exitCode;
}
