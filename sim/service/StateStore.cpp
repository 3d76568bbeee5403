#include "sim/service/StateStore.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace overta::service {
namespace {

constexpr std::string_view kStateSuffix = ".state.json";
constexpr std::string_view kTempMarker = ".tmp-";

bool Fail(std::string* error, std::string why) {
    if (error != nullptr) *error = std::move(why) + ": " + std::strerror(errno);
    return false;
}

bool WriteAll(int fd, std::string_view content) {
    const char* p = content.data();
    std::size_t left = content.size();
    while (left > 0) {
        ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace

bool WriteFileAtomically(const std::filesystem::path& file, std::string_view content, std::string* error) {
    const std::filesystem::path folder = file.has_parent_path() ? file.parent_path() : ".";
    // The temp name starts with a dot and carries the pid, so two writers
    // never share one and a directory listing of states skips it.
    const std::filesystem::path temp =
        folder / ("." + file.filename().string() + std::string(kTempMarker) + std::to_string(::getpid()));
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return Fail(error, "open " + temp.string());
    bool ok = WriteAll(fd, content) && ::fsync(fd) == 0;
    int saved = errno;
    ok = (::close(fd) == 0) && ok;
    if (!ok) {
        errno = saved;
        ::unlink(temp.c_str());
        return Fail(error, "write " + temp.string());
    }
    if (::rename(temp.c_str(), file.c_str()) != 0) {
        saved = errno;
        ::unlink(temp.c_str());
        errno = saved;
        return Fail(error, "rename to " + file.string());
    }
    int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}

std::optional<std::string> ReadWholeFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream out;
    out << in.rdbuf();
    if (in.bad()) return std::nullopt;
    return out.str();
}

StateStore::StateStore(std::filesystem::path folder) : folder_(std::move(folder)) {
    std::error_code ec;
    std::filesystem::create_directories(folder_, ec);
    if (!std::filesystem::is_directory(folder_, ec)) {
        error_ = "cannot use state folder " + folder_.string();
        return;
    }
    // Temporary files of a save that was cut short hold nothing that the
    // state file does not (or did not yet) have: drop them.
    for (const auto& entry : std::filesystem::directory_iterator(folder_, ec)) {
        const std::string name = entry.path().filename().string();
        if (!name.empty() && name[0] == '.' && name.find(kTempMarker) != std::string::npos)
            std::filesystem::remove(entry.path(), ec);
    }
    ok_ = true;
}

bool StateStore::ValidName(std::string_view name) {
    if (name.empty() || name.size() > 64 || name[0] == '.') return false;
    for (char c : name) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                        c == '_' || c == '.';
        if (!ok) return false;
    }
    return true;
}

std::filesystem::path StateStore::FileOf(std::string_view name) const {
    return folder_ / (std::string(name) + std::string(kStateSuffix));
}

bool StateStore::Save(std::string_view name, std::string_view content, std::string* error) const {
    if (!ValidName(name)) {
        if (error != nullptr) *error = "invalid controller name";
        return false;
    }
    return WriteFileAtomically(FileOf(name), content, error);
}

std::optional<std::string> StateStore::Load(std::string_view name) const {
    if (!ValidName(name)) return std::nullopt;
    return ReadWholeFile(FileOf(name));
}

}  // namespace overta::service
