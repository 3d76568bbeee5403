// Opening and replacing files on Windows (see WholeFile.h).
#include "platform/WholeFile.h"

#include <windows.h>

#include <fcntl.h>
#include <io.h>

#include <cerrno>
#include <cstdio>

#include "platform/Paths.h"
#include "platform/win32/SystemError.h"
#include "platform/win32/UniqueNames.h"
#include "platform/win32/WideText.h"

namespace overta::platform {

namespace {

// The errno value a read's refusal is reported with, as on POSIX systems.
int ErrnoOf(DWORD error) {
    switch (error) {
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
        case ERROR_INVALID_DRIVE:
        case ERROR_BAD_NETPATH:
        case ERROR_BAD_NET_NAME:
        case ERROR_DIRECTORY:
            return ENOENT;
        case ERROR_ACCESS_DENIED:
        case ERROR_SHARING_VIOLATION:
        case ERROR_LOCK_VIOLATION:
            return EACCES;
        case ERROR_INVALID_NAME:
        case ERROR_BAD_PATHNAME:
        case ERROR_FILENAME_EXCED_RANGE:
            return EINVAL;
        default:
            return EIO;
    }
}

bool Fail(std::string* error, const std::string& what, DWORD code) {
    if (error != nullptr) *error = what + ": " + SystemErrorText(code);
    return false;
}

bool WriteAll(HANDLE file, std::string_view content) {
    while (!content.empty()) {
        const DWORD chunk = content.size() > (1u << 30) ? (1u << 30) : static_cast<DWORD>(content.size());
        DWORD written = 0;
        if (!::WriteFile(file, content.data(), chunk, &written, nullptr)) return false;
        content.remove_prefix(written);
    }
    return true;
}

}  // namespace

int OpenFileForReading(const std::string& path) {
    const std::wstring widePath = Widen(path);
    // Others may go on reading, writing, renaming and deleting it: a read
    // never stands in the way of a replacement.
    HANDLE file = ::CreateFileW(widePath.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        const DWORD error = ::GetLastError();
        // A folder cannot be opened as a file, and says only "access denied".
        const DWORD attributes = ::GetFileAttributesW(widePath.c_str());
        const bool folder = attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
        errno = folder ? EISDIR : ErrnoOf(error);
        return -1;
    }
    // Consoles, pipes, serial ports and the null device open like files;
    // only a file on a disk is one to read whole.
    if (::GetFileType(file) != FILE_TYPE_DISK) {
        ::CloseHandle(file);
        errno = EINVAL;
        return -1;
    }
    const int fd = ::_open_osfhandle(reinterpret_cast<intptr_t>(file), _O_RDONLY | _O_BINARY);
    if (fd < 0) {
        ::CloseHandle(file);
        errno = EMFILE;
        return -1;
    }
    return fd;
}

bool SeekFile(int fd, std::int64_t offset) {
    return offset >= 0 && ::_lseeki64(fd, offset, SEEK_SET) >= 0;
}

bool ReplaceFileAtomically(const std::string& path, std::string_view content, std::string* error) {
    const std::string folder = FolderOf(path);
    const std::string shownFolder = folder.empty() ? "." : folder;
    std::wstring temp;
    HANDLE file = INVALID_HANDLE_VALUE;
    for (int attempt = 0; attempt < 100 && file == INVALID_HANDLE_VALUE; ++attempt) {
        temp = Widen(folder + std::string(kTemporaryFilePrefix) + RandomNameSuffix());
        file = ::CreateFileW(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file == INVALID_HANDLE_VALUE && ::GetLastError() != ERROR_FILE_EXISTS) break;
    }
    if (file == INVALID_HANDLE_VALUE) return Fail(error, "create a temporary file in " + shownFolder, ::GetLastError());

    const bool written = WriteAll(file, content) && ::FlushFileBuffers(file);
    DWORD code = written ? ERROR_SUCCESS : ::GetLastError();
    const bool closed = ::CloseHandle(file);
    if (written && !closed) code = ::GetLastError();
    if (!written || !closed) {
        ::DeleteFileW(temp.c_str());
        return Fail(error, "write " + Narrow(temp), code);
    }
    const std::wstring widePath = Widen(path);
    const auto fail = [&](DWORD failure) {
        ::DeleteFileW(temp.c_str());
        return Fail(error, "rename to " + path, failure);
    };
    // A file marked read-only is not the tools' to replace (the rename
    // below would not ask).
    const DWORD attributes = ::GetFileAttributesW(widePath.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0) {
        return fail(ERROR_ACCESS_DENIED);
    }
    // Returns only when the rename is on the disk.
    if (!::MoveFileExW(temp.c_str(), widePath.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        code = ::GetLastError();
        if (code != ERROR_ACCESS_DENIED && code != ERROR_SHARING_VIOLATION) return fail(code);
        // Someone has the file open. If every holder shares its deletion
        // (as this file's own reads do), ReplaceFileW swaps the new text in
        // under them and they go on reading the old one; a holder that does
        // not share it keeps the file as it is.
        const HANDLE probe = ::CreateFileW(widePath.c_str(), DELETE,
                                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                           OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (probe == INVALID_HANDLE_VALUE) return fail(::GetLastError());
        ::CloseHandle(probe);
        if (!::ReplaceFileW(widePath.c_str(), temp.c_str(), nullptr, 0, nullptr, nullptr)) {
            return fail(::GetLastError());
        }
    }
    // Make the rename itself durable also when ReplaceFileW made it (it has
    // no write-through of its own).
    const HANDLE dir = ::CreateFileW(Widen(shownFolder).c_str(), GENERIC_WRITE,
                                     FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                     FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (dir != INVALID_HANDLE_VALUE) {
        ::FlushFileBuffers(dir);
        ::CloseHandle(dir);
    }
    return true;
}

}  // namespace overta::platform
