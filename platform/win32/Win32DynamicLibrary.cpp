#include "platform/DynamicLibrary.h"

#include <windows.h>

#include "platform/Paths.h"
#include "platform/win32/LibraryOrdinal.h"
#include "platform/win32/SystemError.h"
#include "platform/win32/WideText.h"

namespace overta::platform {

namespace {

bool IsFullPath(const std::string& path) {
    // "C:\..." or "C:/..." (a drive and its root), or "\\server\share\...".
    const bool drive = path.size() >= 3 && path[1] == ':' && (path[2] == '\\' || path[2] == '/');
    const bool unc = path.size() >= 2 && (path[0] == '\\' || path[0] == '/') && (path[1] == '\\' || path[1] == '/');
    return drive || unc;
}

// Takes a FARPROC as the untyped pointer the callers cast to the entry's
// own type.
void* EntryPointer(FARPROC entry) { return reinterpret_cast<void*>(entry); }

}  // namespace

void* OpenLibrary(const std::string& path, std::string* why) {
    const auto fail = [why](const std::string& reason) -> void* {
        if (why != nullptr) *why = reason;
        return nullptr;
    };
    // A bare or relative name would send the loader along its search path,
    // where a planted library of the same name could be found first.
    if (!IsFullPath(path)) return fail("not a full path; only a library named by its full path is loaded");

    // No system box for a missing or broken file; the caller reports it.
    DWORD oldMode = 0;
    ::SetThreadErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX, &oldMode);
    const std::wstring widePath = Widen(path);
    // What the library needs in turn comes from its own folder and the
    // system folder only.
    HMODULE library = ::LoadLibraryExW(widePath.c_str(), nullptr,
                                       LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR | LOAD_LIBRARY_SEARCH_SYSTEM32);
    DWORD error = library == nullptr ? ::GetLastError() : ERROR_SUCCESS;
    if (library == nullptr && error == ERROR_INVALID_PARAMETER) {
        // A system without the search flags (Windows 7 before its loader
        // update): the library's own folder first, by the older flag.
        library = ::LoadLibraryExW(widePath.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
        error = library == nullptr ? ::GetLastError() : ERROR_SUCCESS;
    }
    ::SetThreadErrorMode(oldMode, nullptr);
    // The system's reason names the file where it names one ("... is not a
    // valid Win32 application").
    if (library == nullptr) return fail(SystemErrorText(error, path.substr(FolderOf(path).size())));
    return library;
}

void* LibraryEntry(void* library, const char* name) {
    return EntryPointer(::GetProcAddress(static_cast<HMODULE>(library), name));
}

void* LibraryEntryByOrdinal(void* library, unsigned ordinal) {
    // Ordinals are 16-bit; anything above would be read as a name's address.
    if (ordinal == 0 || ordinal > 0xFFFF) return nullptr;
    return EntryPointer(::GetProcAddress(static_cast<HMODULE>(library), MAKEINTRESOURCEA(ordinal)));
}

void CloseLibrary(void* library) { ::FreeLibrary(static_cast<HMODULE>(library)); }

}  // namespace overta::platform
