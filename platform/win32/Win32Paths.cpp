#include "platform/Paths.h"

#include <windows.h>

#include <random>

#include "platform/win32/UniqueNames.h"
#include "platform/win32/WideText.h"

namespace overta::platform {

char PathSeparator() { return '\\'; }

std::string ProgramFileName(std::string_view name) { return std::string(name) + ".exe"; }

bool IsPathSeparator(char c) { return c == '\\' || c == '/'; }

std::string RandomNameSuffix() {
    static constexpr char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    // The C runtime's rand_s underneath: the system's random source.
    std::random_device source;
    std::string suffix;
    for (int i = 0; i < 6; ++i) suffix.push_back(kLetters[source() % (sizeof kLetters - 1)]);
    return suffix;
}

std::string MakeUniqueFolder(const std::string& prefix) {
    // As many tries as mkdtemp makes before it gives up.
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string folder = prefix + RandomNameSuffix();
        // The new folder inherits its parent's permissions; under the
        // user's temporary folder those are the user's own.
        if (::CreateDirectoryW(Widen(folder).c_str(), nullptr)) return folder;
        if (::GetLastError() != ERROR_ALREADY_EXISTS) return {};
    }
    return {};
}

}  // namespace overta::platform
