#include "platform/WholeFile.h"

// Reads go through the C runtime's file descriptors, which both systems
// have (read and close are POSIX calls; MinGW's <unistd.h> gives the C
// runtime's own); how a file is opened and replaced is each system's own
// (posix/PosixWholeFile.cpp, win32/Win32WholeFile.cpp).
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>

#include "platform/Paths.h"

namespace overta::platform {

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

bool IsTemporaryFileName(std::string_view name) { return name.starts_with(kTemporaryFilePrefix); }

int RemoveTemporaryFiles(const std::string& folder) {
    int removed = 0;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(PathFromUtf8(folder), ec)) {
        if (IsTemporaryFileName(Utf8FromPath(entry.path().filename())) && std::filesystem::remove(entry.path(), ec))
            ++removed;
    }
    return removed;
}

}  // namespace overta::platform
