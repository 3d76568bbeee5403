// Starting a helper program and waiting for its exit code.
//
// The program is started directly, never through a shell, with an argument
// vector split from the parameter text (see SplitParameters): posix_spawn
// takes the vector as it is; on Windows CreateProcessW takes one command
// line, built from the vector by the quoting rules every Windows program's
// start-up code reads back (WindowsCommandLine.h), so each program on either
// system gets the same words and nothing in a parameter can add one. The
// caller's thread waits without a time limit, as the tools' window thread
// does while a helper runs.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace overta::platform {

struct ProcessResult {
    enum class Outcome {
        Exited,        // ran and ended; exitCode holds its code
        FileNotFound,  // no file at the path: reported apart from other failures
        StartFailed,   // any other reason it could not be started (see error)
    };
    Outcome outcome = Outcome::StartFailed;

    // POSIX: the exit status read as a signed byte, so that a helper ending
    // with -1..-4 gives -1..-4 back (the status itself only carries
    // 255..252). A program killed by a signal gets 128 + the signal number,
    // read the same way, as a shell reports it; that is never 0.
    // Windows: the 32-bit exit code read as signed, which carries -1..-4
    // as they are.
    int exitCode = 0;

    // The system's error code of a failed start (errno; GetLastError() on
    // Windows).
    int error = 0;

    bool Ran() const { return outcome == Outcome::Exited; }
};

// The argument vector of a parameter text: words separated by runs of blanks
// (spaces and tabs). A double quote starts or ends a quoted stretch in which
// blanks do not separate, and is itself removed, so "remove \"*ID*\" " gives
// remove and *ID*. A quote that is never closed runs to the end of the text;
// "" gives an empty argument.
std::vector<std::string> SplitParameters(std::string_view parameters);

class ProcessRunner {
public:
    virtual ~ProcessRunner() = default;

    // Starts the program at its full path with the parameter text and waits
    // for it to end.
    virtual ProcessResult RunAndWait(const std::string& path, std::string_view parameters) = 0;
};

// Runs real programs (posix_spawn; CreateProcessW on Windows); the child
// inherits the environment, the current folder and the standard streams.
class SpawnProcessRunner final : public ProcessRunner {
public:
    ProcessResult RunAndWait(const std::string& path, std::string_view parameters) override;
};

}  // namespace overta::platform
