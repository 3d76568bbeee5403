#include "platform/PrivateProfile.h"

#include "platform/IniText.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

namespace overta::platform {

namespace {

std::size_t CopyString(std::string_view value, char* buffer, std::size_t size) {
    if (buffer == nullptr || size == 0) return 0;
    const std::size_t n = std::min(value.size(), size - 1);
    std::memcpy(buffer, value.data(), n);
    buffer[n] = '\0';
    return n;
}

std::size_t CopyList(const std::vector<std::string>& items, char* buffer, std::size_t size) {
    if (buffer == nullptr || size == 0) return 0;
    std::string packed;
    for (const auto& item : items) {
        packed += item;
        packed += '\0';
    }
    if (packed.size() + 1 <= size) {
        std::memcpy(buffer, packed.data(), packed.size());
        buffer[packed.size()] = '\0';
        return packed.size();
    }
    if (size < 2) {
        buffer[0] = '\0';
        return 0;
    }
    std::memcpy(buffer, packed.data(), size - 2);
    buffer[size - 2] = '\0';
    buffer[size - 1] = '\0';
    return size - 2;
}

IniText Load(const std::string& path) { return IniText(ReadWholeFile(path)); }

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

}  // namespace

std::optional<std::string> TryReadWholeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        struct stat st {};
        if (::stat(path.c_str(), &st) != 0 && errno == ENOENT) return std::string();
        return std::nullopt;
    }
    std::string text(std::istreambuf_iterator<char>(in), {});
    if (in.bad()) return std::nullopt;
    return text;
}

std::string ReadWholeFile(const std::string& path) { return TryReadWholeFile(path).value_or(std::string()); }

bool ReplaceFileAtomically(const std::string& path, std::string_view content) {
    std::string temp = FolderOf(path) + "/.tmp-XXXXXX";
    const int fd = ::mkstemp(temp.data());
    if (fd < 0) return false;
    // Keep the old file's permissions; a new file gets the usual 0644.
    struct stat old {};
    ::fchmod(fd, ::stat(path.c_str(), &old) == 0 ? (old.st_mode & 07777) : 0644);
    const bool written = WriteAll(fd, content) && ::fsync(fd) == 0;
    const bool closed = ::close(fd) == 0;
    if (!written || !closed || ::rename(temp.c_str(), path.c_str()) != 0) {
        ::unlink(temp.c_str());
        return false;
    }
    // Make the rename itself durable.
    const int dir = ::open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}

std::size_t GetPrivateProfileString(std::string_view section, std::string_view key, std::string_view defaultValue,
                                    char* buffer, std::size_t size, const std::string& path) {
    const auto value = Load(path).Value(section, key);
    return CopyString(value ? std::string_view(*value) : defaultValue, buffer, size);
}

std::size_t GetPrivateProfileKeyNames(std::string_view section, char* buffer, std::size_t size,
                                      const std::string& path) {
    return CopyList(Load(path).KeyNames(section), buffer, size);
}

std::size_t GetPrivateProfileSectionNames(char* buffer, std::size_t size, const std::string& path) {
    return CopyList(Load(path).SectionNames(), buffer, size);
}

std::size_t GetPrivateProfileSection(std::string_view section, char* buffer, std::size_t size,
                                     const std::string& path) {
    return CopyList(Load(path).SectionEntries(section), buffer, size);
}

int WritePrivateProfileString(std::string_view section, std::string_view key, std::string_view value,
                              const std::string& path) {
    auto old = TryReadWholeFile(path);
    if (!old) return 0;
    IniText text(std::move(*old));
    text.Set(section, key, value);
    return ReplaceFileAtomically(path, text.Text()) ? 1 : 0;
}

}  // namespace overta::platform
