// Runs a program for a test on Windows (see ProgramRun.h). The platform's
// runner gives the child this process's standard handles, so for the run's
// length they are the two files (and the null device for input); the C
// runtime's own streams, which the test writes to, keep theirs.
#include "tests/support/ProgramRun.h"

#include <gtest/gtest.h>

#include <windows.h>

#include "platform/Paths.h"
#include "platform/ProcessRunner.h"
#include "platform/WholeFile.h"
#include "platform/win32/SystemError.h"
#include "platform/win32/WideText.h"

namespace overta::testing {

namespace {

HANDLE Open(const std::wstring& path, DWORD access, DWORD disposition) {
    SECURITY_ATTRIBUTES inheritable{sizeof inheritable, nullptr, TRUE};
    return ::CreateFileW(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, &inheritable,
                         disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
}

// Points one of the standard handles elsewhere and back again.
class StandardHandle {
public:
    StandardHandle(DWORD which, HANDLE to) : which_(which), before_(::GetStdHandle(which)), to_(to) {
        if (to_ == INVALID_HANDLE_VALUE) ADD_FAILURE() << "cannot open a standard handle for the child";
        ::SetStdHandle(which_, to_);
    }
    ~StandardHandle() {
        ::SetStdHandle(which_, before_);
        if (to_ != INVALID_HANDLE_VALUE) ::CloseHandle(to_);
    }
    StandardHandle(const StandardHandle&) = delete;
    StandardHandle& operator=(const StandardHandle&) = delete;

private:
    DWORD which_;
    HANDLE before_;
    HANDLE to_;
};

}  // namespace

ProgramRun RunProgram(const std::string& program, const std::vector<std::string>& args,
                      const std::filesystem::path& outputFolder, const std::string& name) {
    // The runner takes a parameter text and splits it again: each word in
    // double quotes comes back whole.
    std::string parameters;
    for (const std::string& arg : args) {
        if (arg.find('"') != std::string::npos) ADD_FAILURE() << "a parameter text cannot carry " << arg;
        parameters += (parameters.empty() ? "\"" : " \"") + arg + "\"";
    }
    const std::filesystem::path out = outputFolder / platform::PathFromUtf8(name + ".out");
    const std::filesystem::path err = outputFolder / platform::PathFromUtf8(name + ".err");
    platform::ProcessResult result;
    {
        const StandardHandle input(STD_INPUT_HANDLE, Open(L"NUL", GENERIC_READ, OPEN_EXISTING));
        const StandardHandle output(STD_OUTPUT_HANDLE, Open(out.wstring(), GENERIC_WRITE, CREATE_ALWAYS));
        const StandardHandle error(STD_ERROR_HANDLE, Open(err.wstring(), GENERIC_WRITE, CREATE_ALWAYS));
        platform::SpawnProcessRunner runner;
        result = runner.RunAndWait(program, parameters);
    }
    ProgramRun run;
    if (!result.Ran()) {
        ADD_FAILURE() << "cannot start " << program << ": " << platform::SystemErrorText(result.error);
        return run;
    }
    run.status = result.exitCode;
    run.output = platform::ReadFile(platform::Utf8FromPath(out)).bytes +
                 platform::ReadFile(platform::Utf8FromPath(err)).bytes;
    return run;
}

}  // namespace overta::testing
