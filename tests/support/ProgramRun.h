// A program run to its end for a test, started directly with exactly its
// arguments (no shell), its standard output and error going to
// <outputFolder>/<name>.out and .err: on POSIX systems through ChildProcess
// (given a minute), on Windows through the platform's process runner
// (CreateProcessW with the Windows quoting), the test's standard handles
// pointing at the two files while it runs.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace overta::testing {

struct ProgramRun {
    int status = -1;     // the exit code; -1 when it did not start
    std::string output;  // standard output, then standard error
};

ProgramRun RunProgram(const std::string& program, const std::vector<std::string>& args,
                      const std::filesystem::path& outputFolder, const std::string& name);

}  // namespace overta::testing
