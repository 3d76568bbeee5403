// Starting a helper with posix_spawn and waiting for its exit status.
#include "platform/ProcessRunner.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstdint>

extern char** environ;

namespace overta::platform {

namespace {

// An exit status carries 0..255; the helpers mean a signed byte.
int SignedByte(int status) {
    return static_cast<std::int8_t>(static_cast<std::uint8_t>(status));
}

}  // namespace

ProcessResult SpawnProcessRunner::RunAndWait(const std::string& path, std::string_view parameters) {
    std::vector<std::string> words = SplitParameters(parameters);
    std::vector<char*> argv;
    argv.reserve(words.size() + 2);
    argv.push_back(const_cast<char*>(path.c_str()));
    for (std::string& w : words) {
        argv.push_back(w.data());
    }
    argv.push_back(nullptr);

    ProcessResult result;
    pid_t pid = 0;
    // glibc's posix_spawn reports a failed exec of the child (no such file,
    // not executable) as its own result, so "not found" is known here.
    const int error = posix_spawn(&pid, path.c_str(), nullptr, nullptr, argv.data(), environ);
    if (error != 0) {
        result.outcome = error == ENOENT ? ProcessResult::Outcome::FileNotFound : ProcessResult::Outcome::StartFailed;
        result.error = error;
        return result;
    }

    int status = 0;
    pid_t waited = 0;
    do {
        waited = waitpid(pid, &status, 0);
    } while (waited < 0 && errno == EINTR);
    if (waited < 0) {
        // The child was started but cannot be waited for (someone reaped it):
        // its exit code is unknown, which must not read as success.
        result.outcome = ProcessResult::Outcome::StartFailed;
        result.error = errno;
        return result;
    }

    result.outcome = ProcessResult::Outcome::Exited;
    if (WIFEXITED(status)) {
        result.exitCode = SignedByte(WEXITSTATUS(status));
    } else {
        result.exitCode = SignedByte(128 + WTERMSIG(status));
    }
    return result;
}

}  // namespace overta::platform
