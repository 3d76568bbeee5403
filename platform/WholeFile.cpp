#include "platform/WholeFile.h"

#include <filesystem>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace overta::platform {

namespace {

constexpr std::string_view kTemporaryPrefix = ".tmp-";

std::string FolderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

bool WriteAll(int fd, std::string_view content) {
    const char* p = content.data();
    std::size_t left = content.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    return true;
}

// Fills `error` (when asked for) with what failed and the system's reason.
bool Fail(std::string* error, const std::string& what, int code) {
    if (error != nullptr) *error = what + ": " + std::strerror(code);
    return false;
}

}  // namespace

int OpenFileForReading(const std::string& path) {
    // O_NONBLOCK only for the open: a FIFO without a writer would otherwise
    // block here forever. It is cleared again before any read, which on a
    // regular file it would not change anyway.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return -1;
    struct stat st {};
    int refusal = 0;
    if (::fstat(fd, &st) != 0) {
        refusal = errno;
    } else if (!S_ISREG(st.st_mode)) {
        refusal = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
    } else {
        const int flags = ::fcntl(fd, F_GETFL);
        if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) refusal = errno;
    }
    if (refusal != 0) {
        ::close(fd);
        errno = refusal;
        return -1;
    }
    return fd;
}

FileRead ReadFile(const std::string& path, std::size_t limit) {
    FileRead result;
    const int fd = OpenFileForReading(path);
    if (fd < 0) {
        result.error = errno;
        result.outcome = result.error == ENOENT || result.error == ENOTDIR ? FileRead::Outcome::Missing
                                                                          : FileRead::Outcome::NotOpened;
        return result;
    }
    // Read until the end rather than trusting the size: files under /proc
    // report 0 and a file may grow while it is read.
    std::string text;
    char chunk[64 * 1024];
    while (text.size() < limit) {
        const std::size_t want = std::min(sizeof chunk, limit - text.size());
        const ssize_t n = ::read(fd, chunk, want);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            result.error = errno;
            result.outcome = FileRead::Outcome::ReadFailed;
            ::close(fd);
            return result;
        }
        if (n == 0) break;
        text.append(chunk, static_cast<std::size_t>(n));
    }
    ::close(fd);
    result.outcome = FileRead::Outcome::Read;
    result.bytes = std::move(text);
    return result;
}

std::string FileRead::Reason() const {
    switch (outcome) {
        case Outcome::Read: return {};
        case Outcome::Missing: return std::strerror(error != 0 ? error : ENOENT);
        case Outcome::NotOpened:
            if (error == EINVAL) return "not a regular file";
            return std::strerror(error);
        case Outcome::ReadFailed: return std::string("read failed: ") + std::strerror(error);
    }
    return {};
}

std::optional<std::string> TryReadWholeFile(const std::string& path) {
    FileRead read = ReadFile(path);
    switch (read.outcome) {
        case FileRead::Outcome::Read: return std::move(read.bytes);
        case FileRead::Outcome::Missing: return std::string();
        case FileRead::Outcome::NotOpened:
        case FileRead::Outcome::ReadFailed: return std::nullopt;
    }
    return std::nullopt;
}

std::string ReadWholeFile(const std::string& path) { return TryReadWholeFile(path).value_or(std::string()); }

bool ReplaceFileAtomically(const std::string& path, std::string_view content, std::string* error) {
    const std::string folder = FolderOf(path);
    std::string temp = folder + "/" + std::string(kTemporaryPrefix) + "XXXXXX";
    const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0) return Fail(error, "create a temporary file in " + folder, errno);
    // Keep the old file's permissions; a new file gets the usual 0644.
    struct stat old {};
    ::fchmod(fd, ::stat(path.c_str(), &old) == 0 ? (old.st_mode & 07777) : 0644);
    const bool written = WriteAll(fd, content) && ::fsync(fd) == 0;
    int code = errno;
    const bool closed = ::close(fd) == 0;
    if (written && !closed) code = errno;
    if (!written || !closed) {
        ::unlink(temp.c_str());
        return Fail(error, "write " + temp, code);
    }
    if (::rename(temp.c_str(), path.c_str()) != 0) {
        code = errno;
        ::unlink(temp.c_str());
        return Fail(error, "rename to " + path, code);
    }
    // Make the rename itself durable.
    const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}

bool IsTemporaryFileName(std::string_view name) { return name.starts_with(kTemporaryPrefix); }

int RemoveTemporaryFiles(const std::string& folder) {
    int removed = 0;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
        if (IsTemporaryFileName(entry.path().filename().string()) && std::filesystem::remove(entry.path(), ec))
            ++removed;
    }
    return removed;
}

}  // namespace overta::platform
