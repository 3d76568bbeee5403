#include "platform/ProgramFolder.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

namespace overta::platform {

namespace {

std::optional<std::string> Environment(const char* name) {
    if (const char* value = std::getenv(name)) {
        return std::string(value);
    }
    return std::nullopt;
}

std::string WithTrailingSlash(std::string folder) {
    if (!folder.empty() && folder.back() != '/') {
        folder.push_back('/');
    }
    return folder;
}

}  // namespace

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
        buffer.resize(buffer.size() * 2);
    }
}

std::string FolderOf(std::string_view path) {
    const auto slash = path.rfind('/');
    if (slash == std::string_view::npos) {
        return {};
    }
    return std::string(path.substr(0, slash + 1));
}

std::string ProgramFolderFrom(const std::optional<std::string>& overtaHome, std::string_view moduleFileName) {
    if (overtaHome && !overtaHome->empty()) {
        return WithTrailingSlash(*overtaHome);
    }
    return FolderOf(moduleFileName);
}

std::string ProgramFolder() {
    return ProgramFolderFrom(Environment("OVERTA_HOME"), ModuleFileName());
}

std::string ConfigFolderFrom(const std::optional<std::string>& xdgConfigHome, const std::optional<std::string>& home) {
    if (xdgConfigHome && !xdgConfigHome->empty() && xdgConfigHome->front() == '/') {
        return WithTrailingSlash(*xdgConfigHome);
    }
    if (home && !home->empty()) {
        return WithTrailingSlash(*home) + ".config/";
    }
    return {};
}

std::string ConfigFolder() {
    std::optional<std::string> home = Environment("HOME");
    if (!home || home->empty()) {
        passwd entry{};
        passwd* found = nullptr;
        std::vector<char> buffer(16384);
        if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_dir) {
            home = std::string(found->pw_dir);
        }
    }
    return ConfigFolderFrom(Environment("XDG_CONFIG_HOME"), home);
}

}  // namespace overta::platform
