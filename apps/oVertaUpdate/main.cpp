// oVertaUpdate: the firmware update tool.
//
// Front end: the windows when a display is there, else the terminal;
// OVERTA_UI=console or gui forces one (apps/frontend/FrontEndChoice.h).
// Device: the backend OVERTA_DEVICE names, by default the local ovsim.
// Ctrl+C or SIGTERM ends the run the way closing the window does: the page is
// destroyed, its controller closed, and the program ends with exit code 0.
// History: every run is recorded (OVERTA_HISTORY says where, OVERTA_UNIT names
// the unit); records queued for the line's server are sent after the page
// has ended, so a slow server never holds up the run itself.
#include "apps/frontend/FrontEndFactory.h"
#include "device/DeviceFactory.h"
#include "history/RunOwner.h"
#include "history/RunRecorder.h"
#include "history/StationHistory.h"
#include "platform/DebugOutputFactory.h"
#include "platform/ProcessRunner.h"
#include "platform/ProgramFolder.h"
#include "platform/StopRequests.h"
#include "platform/SystemVersion.h"
#include "updater/app/PadFlasherApp.h"

#include <chrono>
#include <cstdlib>
#include <cstdio>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    using namespace overta;
    auto debug = platform::MakeDebugOutput("oVertaUpdate");
    // The arguments as the command line gave them, before the window system
    // takes its own options out of argv.
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    std::string error;
    auto frontEnd = frontend::MakeUpdateFrontEnd(argc, argv, *debug, &error);
    if (!frontEnd) {
        std::fprintf(stderr, "oVertaUpdate: %s\n", error.c_str());
        return 2;
    }
    auto& loop = frontEnd->Loop();
    // Ctrl+C ends the run the way closing the window does.
    platform::StopRequests stopRequests([&loop] { loop.Quit(0); });

    std::string deviceError;
    auto bridge = device::CreateHidBridge(&deviceError);
    if (!bridge) {
        std::fprintf(stderr, "oVertaUpdate: %s\n", deviceError.c_str());
        return 2;
    }
    // A device library that cannot be used leaves a bridge that finds no
    // controller; the reason is said here, once.
    if (!deviceError.empty()) std::fprintf(stderr, "oVertaUpdate: %s\n", deviceError.c_str());
    platform::SpawnProcessRunner processRunner;

    history::StationHistory runHistory(
        history::HistoryLocationFromEnvironment(), platform::ProgramFolder(), *debug,
        [](const std::string& notice) { std::fprintf(stderr, "oVertaUpdate: %s\n", notice.c_str()); });
    const char* unit = std::getenv("OVERTA_UNIT");
    const int pid = history::CurrentPid();
    history::RunRecorder recorder(
        runHistory,
        {history::StationName(), history::RunRecorder::ProgramVersion(), unit != nullptr ? unit : "", pid,
         history::ProcessStartTicks(pid)},
        history::NewRunId, [] {
            return std::chrono::duration_cast<std::chrono::milliseconds>(
                       std::chrono::system_clock::now().time_since_epoch())
                .count();
        });

    AppServices services{
        page::PageServices{loop, frontEnd->Boxes(), *debug, *bridge, frontEnd->Files(), processRunner,
                           frontEnd->Pause(), platform::ProgramFolder(), arguments, platform::QuerySystemVersion()},
        frontEnd->Disclaimer(),
        [&](page::CUpdatePage& page) {
            frontEnd->Attach(page);
            page.SetRunObserver(&recorder);
        },
        [&](page::CUpdatePage& page) {
            page.SetRunObserver(nullptr);
            frontEnd->Detach(page);
        },
    };
    CPadFlasherApp app(std::move(services));
    app.InitInstance();
    recorder.ProcessEnded(app.ExitCode());
    runHistory.SendQueued();
    return app.ExitCode();
}
