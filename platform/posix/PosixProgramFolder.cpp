/*
 * Finds the running program's file through /proc/self/exe and the per-user configuration folder by
 * the XDG rules. ConfigFolder gathers HOME and XDG_CONFIG_HOME, falling back to the password
 * database when HOME is unset or empty, and ConfigFolderFrom picks the folder.
 */
#include "platform/ProgramFolder.h"

#include <pwd.h>
#include <unistd.h>

#include <vector>

#include "platform/Paths.h"
#include "platform/ProcessEnvironment.h"
#include "platform/posix/XdgConfigFolder.h"

namespace overta::platform {

std::string ModuleFileName() {
    // readlink does not say whether it truncated, so grow until it fits.
    std::vector<char> buffer(256);
    for (;;) {
        const ssize_t n = readlink("/proc/self/exe", buffer.data(), buffer.size());
        if (n < 0) {
            return {};
        }
        if (static_cast<std::size_t>(n) < buffer.size()) {
            return std::string(buffer.data(), static_cast<std::size_t>(n));
        }
        // A result that fills the whole buffer may be cut short, so double and retry; a 300-byte
        // path reads 256 bytes, then fits in 512.
        buffer.resize(buffer.size() * 2);
    }
}

std::string ConfigFolderFrom(const std::optional<std::string>& xdgConfigHome, const std::optional<std::string>& home) {
    if (xdgConfigHome && !xdgConfigHome->empty() && xdgConfigHome->front() == '/') {
        return WithTrailingSeparator(*xdgConfigHome);
    }
    if (home && !home->empty()) {
        return WithTrailingSeparator(*home) + ".config/";
    }
    return {};
}

std::string ConfigFolder() {
    std::optional<std::string> home = EnvironmentValue("HOME");
    if (!home || home->empty()) {
        passwd entry{};
        passwd* found = nullptr;
        std::vector<char> buffer(16384);
        // getpwuid_r returns 0 with found null when the user has no entry, so both are checked.
        if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_dir) {
            home = std::string(found->pw_dir);
        }
    }
    return ConfigFolderFrom(EnvironmentValue("XDG_CONFIG_HOME"), home);
}

}  // namespace overta::platform
