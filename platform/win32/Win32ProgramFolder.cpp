#include "platform/ProgramFolder.h"
#include "platform/win32/KnownFolders.h"

#include <windows.h>
#include <shlobj.h>

#include "platform/win32/WideText.h"

namespace overta::platform {

std::string ModuleFileName() {
    // GetModuleFileNameW cuts a long path without saying so but by filling
    // the buffer: grow until the path fits with room to spare.
    std::wstring buffer(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = ::GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (length == 0) return {};
        if (length < buffer.size()) {
            buffer.resize(length);
            return Narrow(buffer);
        }
        if (buffer.size() >= 32768) return {};  // longer than any Windows path
        buffer.resize(buffer.size() * 2);
    }
}

namespace {

std::string KnownFolder(REFKNOWNFOLDERID id) {
    wchar_t* folder = nullptr;
    std::string result;
    if (SUCCEEDED(::SHGetKnownFolderPath(id, 0, nullptr, &folder)) && folder != nullptr) {
        result = WithTrailingSeparator(Narrow(folder));
    }
    ::CoTaskMemFree(folder);
    return result;
}

}  // namespace

// The user's roaming application data folder
// ("C:\Users\<user>\AppData\Roaming\"): per user, writable without
// elevation, and carried along with a roaming profile, as a per-user setting
// should be. (The desktop system's own folder for such files, the Windows
// folder, is writable only by administrators.)
std::string ConfigFolder() { return KnownFolder(FOLDERID_RoamingAppData); }

std::string LocalAppDataFolder() { return KnownFolder(FOLDERID_LocalAppData); }

}  // namespace overta::platform
