// oVerta8350Suite: the uniformity table tool.
//
//   oVerta8350Suite -cCreateUniformityTable -v<threshold> [-disableLog] [-disableWarning]
//   oVerta8350Suite -cDumpUniformityTable
//
// Front end: the terminal (boxes as "[caption] text" lines, the do-not-touch
// warning as a line of its own). Device: the backend OVERTA_DEVICE names, by
// default the local ovsim. Files go to the program folder (OVERTA_HOME
// overrides it). The exit code is the command's result, 0 or -1..-4 (seen by
// a parent as 255..252).
#include <cstdio>
#include <string>
#include <vector>

#include "device/DeviceFactory.h"
#include "platform/DebugOutputFactory.h"
#include "platform/MessageBoxesFactory.h"
#include "platform/ProgramFolder.h"
#include "platform/RealTimeMessageLoop.h"
#include "suite/DontTouchWarning.h"
#include "suite/SuiteApp.h"

int main(int argc, char** argv) {
    using namespace overta;
    auto debug = platform::MakeDebugOutput("oVerta8350Suite");
    platform::RealTimeMessageLoop loop;

    std::string deviceError;
    auto bridge = device::CreateHidBridge(&deviceError);
    if (!bridge) {
        std::fprintf(stderr, "oVerta8350Suite: %s\n", deviceError.c_str());
        return 2;
    }
    // A device library that cannot be used leaves a bridge that finds no
    // controller; the reason is said here, once.
    if (!deviceError.empty()) std::fprintf(stderr, "oVerta8350Suite: %s\n", deviceError.c_str());
    auto boxes = platform::MakeConsoleMessageBoxes(loop);
    suite::ConsoleDontTouchWarning warning(stdout);

    suite::SuiteServices services{*bridge, loop, *boxes, *debug, warning, platform::ProgramFolder(),
                                  std::vector<std::string>(argv + 1, argv + argc)};
    suite::COVerta8350SuiteApp app(std::move(services));
    app.InitInstance();
    const int exitCode = app.ExitInstance();
    std::fflush(stdout);
    return exitCode;
}
