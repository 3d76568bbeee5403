// Runs a program for a test on POSIX systems (see ProgramRun.h).
#include "tests/support/ProgramRun.h"

#include "tests/support/ChildProcess.h"

namespace overta::testing {

ProgramRun RunProgram(const std::string& program, const std::vector<std::string>& args,
                      const std::filesystem::path& outputFolder, const std::string& name) {
    ChildProcess child(program, args, {}, outputFolder, name);
    ProgramRun run;
    run.status = child.Wait(std::chrono::seconds(60));
    run.output = child.Out() + child.Err();
    return run;
}

}  // namespace overta::testing
