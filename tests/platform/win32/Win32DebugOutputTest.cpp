// Debug lines on Windows: the debugger output unless OVERTA_DEBUG=stderr,
// one call per line, each exactly as written. The test is the debugger: it
// starts the helper under itself and reads every line the system hands it.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "platform/DebugOutputFactory.h"
#include "platform/ProcessEnvironment.h"
#include "platform/StderrDebugOutput.h"
#include "platform/WindowsCommandLine.h"
#include "platform/win32/DebuggerDebugOutput.h"
#include "platform/win32/WideText.h"

#ifndef OVERTA_DEBUG_LINES
#error "OVERTA_DEBUG_LINES must name the helper program"
#endif

namespace overta::platform {
namespace {

// The same rule as on POSIX, except that every case other than lowercase "stderr" falls back to
// the debugger output.
TEST(DebugOutputTest, FactoryChoosesStderrOnlyWhenAskedFor) {
    EXPECT_NE(dynamic_cast<StderrDebugOutput*>(MakeDebugOutput(std::string("stderr"), "oVertaUpdate").get()), nullptr);
    EXPECT_NE(dynamic_cast<DebuggerDebugOutput*>(MakeDebugOutput(std::nullopt, "oVertaUpdate").get()), nullptr);
    EXPECT_NE(dynamic_cast<DebuggerDebugOutput*>(MakeDebugOutput(std::string("STDERR"), "oVertaUpdate").get()),
              nullptr);
    EXPECT_NE(dynamic_cast<DebuggerDebugOutput*>(MakeDebugOutput(std::string("syslog"), "oVertaUpdate").get()),
              nullptr);
}

// Runs the helper with `words` under this process as its debugger and
// returns the debug lines it wrote, in order.
std::vector<std::string> DebugLinesOf(const std::vector<std::string>& words) {
    std::vector<std::string> lines;
    // WindowsCommandLine gives nothing for a program or word no command line can carry; the helper
    // then is not started, and no lines are returned.
    const auto line = WindowsCommandLine(OVERTA_DEBUG_LINES, words);
    if (!line) return lines;
    // CreateProcessW may write into the command-line buffer, so it needs a writable wide string
    // rather than a temporary.
    std::wstring commandLine = Widen(*line);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    // DEBUG_ONLY_THIS_PROCESS makes this process the debugger of the helper alone, not of any
    // process the helper starts. Every debug event then arrives here through WaitForDebugEvent.
    if (!::CreateProcessW(Widen(OVERTA_DEBUG_LINES).c_str(), commandLine.data(), nullptr, nullptr, FALSE,
                          DEBUG_ONLY_THIS_PROCESS, nullptr, nullptr, &startup, &process)) {
        ADD_FAILURE() << "cannot start the helper: " << ::GetLastError();
        return lines;
    }
    for (bool running = true; running;) {
        DEBUG_EVENT event{};
        // If no event arrives within 30 s, the helper is killed and the loop ends, so the test
        // cannot hang.
        if (!::WaitForDebugEvent(&event, 30000)) {
            ADD_FAILURE() << "no debug event for 30 s";
            ::TerminateProcess(process.hProcess, 1);
            break;
        }
        // DBG_CONTINUE is the answer unless an exception below belongs to the helper.
        DWORD answer = DBG_CONTINUE;
        switch (event.dwDebugEventCode) {
            case OUTPUT_DEBUG_STRING_EVENT: {
                const OUTPUT_DEBUG_STRING_INFO& info = event.u.DebugString;
                // nDebugStringLength is in bytes, and the text is then cut to the bytes that were
                // actually read.
                std::string text(info.nDebugStringLength, '\0');
                SIZE_T read = 0;
                ::ReadProcessMemory(process.hProcess, info.lpDebugStringData, text.data(), text.size(), &read);
                text.resize(read);
                // The length counts the terminating NUL.
                if (!text.empty() && text.back() == '\0') text.pop_back();
                lines.push_back(text);
                break;
            }
            case CREATE_PROCESS_DEBUG_EVENT:
                // The system gives the debugger open handles to the image and to each DLL it
                // loads; they are closed here, or they would stay open.
                if (event.u.CreateProcessInfo.hFile != nullptr) ::CloseHandle(event.u.CreateProcessInfo.hFile);
                break;
            case LOAD_DLL_DEBUG_EVENT:
                if (event.u.LoadDll.hFile != nullptr) ::CloseHandle(event.u.LoadDll.hFile);
                break;
            case EXCEPTION_DEBUG_EVENT:
                // The loader's first breakpoint is the debugger's to take;
                // anything else is the helper's own.
                if (event.u.Exception.ExceptionRecord.ExceptionCode != EXCEPTION_BREAKPOINT) {
                    answer = DBG_EXCEPTION_NOT_HANDLED;
                }
                break;
            case EXIT_PROCESS_DEBUG_EVENT:
                // The exit event is still continued below before the loop ends.
                running = false;
                break;
            default:
                break;
        }
        ::ContinueDebugEvent(event.dwProcessId, event.dwThreadId, answer);
    }
    ::WaitForSingleObject(process.hProcess, INFINITE);
    ::CloseHandle(process.hThread);
    ::CloseHandle(process.hProcess);
    return lines;
}

// OVERTA_DEBUG is unset so the factory picks the debugger output. The saved value is put back only
// when it was non-empty.
TEST(DebugOutputTest, EachLineReachesTheDebuggerAsOneCallExactlyAsWritten) {
    const std::string saved = EnvironmentValue("OVERTA_DEBUG").value_or("");
    UnsetEnvironmentValue("OVERTA_DEBUG");
    const std::vector<std::string> lines =
        DebugLinesOf({"[oVertaUpdate] Erase Flash.", "oVertaAutoUpdate Result: PASS!", "100% %s %n",
                      "timeout!\r\nPlease try again.\r\n", ""});
    if (!saved.empty()) SetEnvironmentValue("OVERTA_DEBUG", saved);
    // The helper adds "\r\n" to its first word only. "%s %n" arrives unformatted, embedded CR-LF
    // pairs stay inside one line, and the empty word still yields one empty line.
    EXPECT_EQ(lines, (std::vector<std::string>{"[oVertaUpdate] Erase Flash.\r\n", "oVertaAutoUpdate Result: PASS!",
                                               "100% %s %n", "timeout!\r\nPlease try again.\r\n", ""}));
}

}  // namespace
}  // namespace overta::platform
