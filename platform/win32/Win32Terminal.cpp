#include "platform/Terminal.h"

#include <windows.h>

#include <fcntl.h>
#include <io.h>

#include <algorithm>
#include <chrono>
#include <cstdio>

namespace overta::platform {

namespace {

HANDLE HandleOf(int fd) { return reinterpret_cast<HANDLE>(::_get_osfhandle(fd)); }

bool IsConsole(HANDLE handle) {
    DWORD mode = 0;
    return handle != INVALID_HANDLE_VALUE && ::GetConsoleMode(handle, &mode) != 0;
}

// A pipe has no "ready" signal of its own: it is looked at every few
// milliseconds until bytes are there, the time is up or the writer is gone.
constexpr DWORD kPipePollMs = 5;

InputRead ReadFrom(HANDLE handle, DWORD available, std::string& into) {
    char buffer[256];
    DWORD n = 0;
    const DWORD want = std::min<DWORD>(available == 0 ? 1 : available, sizeof buffer);
    if (!::ReadFile(handle, buffer, want, &n, nullptr) || n == 0) return InputRead::Ended;
    into.append(buffer, n);
    return InputRead::Data;
}

}  // namespace

bool IsTerminal(int fd) { return IsConsole(HandleOf(fd)); }

InputRead ReadAvailableInput(int fd, int timeoutMs, std::string& into) {
    const HANDLE handle = HandleOf(fd);
    if (handle == INVALID_HANDLE_VALUE) return InputRead::Ended;
    if (IsConsole(handle)) {
        // The console is signalled by any input event; ReadFile then waits
        // for the line (line input), as a terminal's line mode does.
        const DWORD wait = timeoutMs < 0 ? INFINITE : static_cast<DWORD>(timeoutMs);
        if (::WaitForSingleObject(handle, wait) != WAIT_OBJECT_0) return InputRead::Nothing;
        INPUT_RECORD record{};
        DWORD seen = 0;
        // Events other than keys (focus, mouse, size) are not input.
        while (::PeekConsoleInputW(handle, &record, 1, &seen) && seen == 1 &&
               !(record.EventType == KEY_EVENT && record.Event.KeyEvent.bKeyDown))
            ::ReadConsoleInputW(handle, &record, 1, &seen);
        if (seen == 0) return InputRead::Nothing;
        return ReadFrom(handle, 0, into);
    }
    if (::GetFileType(handle) != FILE_TYPE_PIPE) return ReadFrom(handle, 0, into);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        DWORD available = 0;
        if (!::PeekNamedPipe(handle, nullptr, 0, nullptr, &available, nullptr)) return InputRead::Ended;
        if (available > 0) return ReadFrom(handle, available, into);
        if (timeoutMs >= 0 && std::chrono::steady_clock::now() >= deadline) return InputRead::Nothing;
        ::Sleep(kPipePollMs);
    }
}

std::optional<char> ReadOneKey(int fd) {
    const HANDLE handle = HandleOf(fd);
    DWORD saved = 0;
    const bool console = handle != INVALID_HANDLE_VALUE && ::GetConsoleMode(handle, &saved) != 0;
    if (console) ::SetConsoleMode(handle, saved & ~(ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT));
    char key = 0;
    DWORD n = 0;
    const bool read = ::ReadFile(handle, &key, 1, &n, nullptr) != 0;
    if (console) ::SetConsoleMode(handle, saved);
    if (!read || n == 0) return std::nullopt;
    return key;
}

bool PrepareTerminalOutput(int fd) {
    const HANDLE handle = HandleOf(fd);
    DWORD mode = 0;
    if (handle == INVALID_HANDLE_VALUE || !::GetConsoleMode(handle, &mode)) return false;
    ::SetConsoleMode(handle, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING);
    ::SetConsoleOutputCP(CP_UTF8);
    return true;
}

void WriteOutputAsIs(int fd) {
    std::fflush(nullptr);
    ::_setmode(fd, _O_BINARY);
}

}  // namespace overta::platform
