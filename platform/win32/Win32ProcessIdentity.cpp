/*
 * Reads facts about processes from Windows: the creation time of a process still running, as the
 * raw 64-bit FILETIME count, and the computer's name in UTF-8.
 */
#include "platform/ProcessIdentity.h"

#include <windows.h>

#include "platform/win32/WideText.h"

namespace overta::platform {

std::int64_t ProcessStartTime(int pid) {
    // Zero stands for every failure: a non-positive pid, a process that cannot be opened, one that
    // has ended, or one whose times cannot be read.
    if (pid <= 0) return 0;
    const HANDLE process = ::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, static_cast<DWORD>(pid));
    if (process == nullptr) return 0;
    FILETIME created{}, exited{}, kernel{}, user{};
    DWORD exitCode = 0;
    // A process that has ended but whose object another program still holds
    // open is gone all the same.
    const bool running = ::GetExitCodeProcess(process, &exitCode) && exitCode == STILL_ACTIVE;
    const bool timed = ::GetProcessTimes(process, &created, &exited, &kernel, &user) != 0;
    ::CloseHandle(process);
    if (!running || !timed) return 0;
    // The two 32-bit halves of the creation FILETIME joined, high half shifted up by 32.
    return static_cast<std::int64_t>((static_cast<std::uint64_t>(created.dwHighDateTime) << 32) |
                                     created.dwLowDateTime);
}

std::string HostName() {
    wchar_t name[MAX_COMPUTERNAME_LENGTH + 1] = {};
    DWORD size = MAX_COMPUTERNAME_LENGTH + 1;
    // size goes in as the buffer's capacity and comes back as the name's length without its NUL.
    if (!::GetComputerNameW(name, &size)) return {};
    return Narrow(std::wstring(name, size));
}

}  // namespace overta::platform
