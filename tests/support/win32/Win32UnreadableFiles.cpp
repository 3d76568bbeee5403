// The Windows kinds of unreadable files (see UnreadableFiles.h).
#include "tests/support/UnreadableFiles.h"

#include <windows.h>

#include <fstream>
#include <string_view>

#include "platform/Paths.h"
#include "platform/win32/SystemError.h"
#include "platform/win32/WideText.h"

namespace overta::testing {

namespace fs = std::filesystem;
using platform::Widen;

namespace {

std::shared_ptr<void> Own(HANDLE handle) {
    return std::shared_ptr<void>(handle, [](HANDLE h) { ::CloseHandle(h); });
}

// Writes the file and opens it as another program would, with the sharing
// given; null (and the test failed) when it cannot.
std::shared_ptr<void> WriteAndHold(const std::string& path, const std::string& content, DWORD share) {
    std::ofstream(platform::PathFromUtf8(path), std::ios::binary) << content;
    const HANDLE handle = ::CreateFileW(Widen(path).c_str(), GENERIC_READ | GENERIC_WRITE, share, nullptr,
                                        OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        ADD_FAILURE() << "cannot hold " << path << ": " << platform::SystemErrorText(::GetLastError());
        return nullptr;
    }
    return Own(handle);
}

// The holder still sees the content it was made with (the holder itself may
// read its file, locked range included).
std::function<bool()> HoldsContent(std::shared_ptr<void> hold, const std::string& content) {
    return [hold, content] {
        const HANDLE handle = hold.get();
        if (::SetFilePointer(handle, 0, nullptr, FILE_BEGIN) == INVALID_SET_FILE_POINTER) return false;
        std::string bytes(content.size() + 1, '\0');
        DWORD read = 0;
        if (!::ReadFile(handle, bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr)) return false;
        bytes.resize(read);
        return bytes == content;
    };
}

}  // namespace

std::vector<UnreadableKind> UnreadableKinds() {
    return {{"Folder", Unreadable::AtOpen},
            {"HeldWithoutSharing", Unreadable::AtOpen},
            {"NullDevice", Unreadable::AtOpen},
            {"LockedRange", Unreadable::AtRead}};
}

UnreadableFile MakeUnreadableFile(const UnreadableKind& kind, const fs::path& folder, const std::string& extension,
                                  const std::string& content) {
    UnreadableFile file;
    const std::string_view name = kind.name;
    const auto in = [&folder](const std::string& name) {
        return platform::Utf8FromPath(folder / platform::PathFromUtf8(name));
    };
    if (name == "Folder") {
        file.path = in("dir" + extension);
        const fs::path dir = platform::PathFromUtf8(file.path);
        std::error_code error;
        if (!fs::create_directory(dir, error)) ADD_FAILURE() << "cannot make the folder " << file.path << ": " << error.message();
        file.ours = true;
        file.intact = [dir] { return fs::is_directory(dir); };
    } else if (name == "HeldWithoutSharing") {
        // Another program has it open and shares nothing: the open fails.
        file.path = in("held" + extension);
        file.hold = WriteAndHold(file.path, content, 0);
        file.ours = true;
        if (file.hold) file.intact = HoldsContent(file.hold, content);
    } else if (name == "NullDevice") {
        // A setting that names NUL, joined to a folder, still names the
        // device: it opens like a file and is none.
        file.path = in("NUL");
        const HANDLE device = ::CreateFileW(Widen(file.path).c_str(), GENERIC_READ,
                                            FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                            FILE_ATTRIBUTE_NORMAL, nullptr);
        if (device == INVALID_HANDLE_VALUE) {
            ADD_FAILURE() << file.path << " does not open: " << platform::SystemErrorText(::GetLastError());
        } else {
            if (::GetFileType(device) != FILE_TYPE_CHAR) ADD_FAILURE() << file.path << " is not the null device";
            ::CloseHandle(device);
        }
    } else if (name == "LockedRange") {
        // Another program shares the file and has locked all of it: the
        // open succeeds and the first read fails, as a disk that fails in
        // the middle of a file.
        file.path = in("locked" + extension);
        file.hold = WriteAndHold(file.path, content, FILE_SHARE_READ | FILE_SHARE_WRITE);
        file.ours = true;
        if (!file.hold) return file;
        file.intact = HoldsContent(file.hold, content);
        OVERLAPPED whole{};
        if (!::LockFileEx(file.hold.get(), LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, MAXDWORD, MAXDWORD,
                          &whole)) {
            ADD_FAILURE() << "cannot lock " << file.path << ": " << platform::SystemErrorText(::GetLastError());
            return file;
        }
        // Wine keeps such locks only among the programs that ask for them.
        const HANDLE other = ::CreateFileW(Widen(file.path).c_str(), GENERIC_READ,
                                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                           OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (other == INVALID_HANDLE_VALUE) {
            ADD_FAILURE() << "cannot open " << file.path << " beside its lock: "
                          << platform::SystemErrorText(::GetLastError());
            return file;
        }
        char byte = 0;
        DWORD read = 0;
        if (::ReadFile(other, &byte, 1, &read, nullptr)) {
            file.skip = "this system does not stop a read of a range another program has locked";
        }
        ::CloseHandle(other);
    } else {
        ADD_FAILURE() << "no such kind of unreadable file: " << name;
    }
    return file;
}

}  // namespace overta::testing
