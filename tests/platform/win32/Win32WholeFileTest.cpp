// Whole-file reads and replacements on Windows: every kind of thing a path
// may name is read, reported missing or refused, never thrown; files held
// or locked by another program are refused; a replacement is atomic beside
// a reader and leaves nothing behind when it cannot be made; names outside
// ASCII reach the system whole.
#include "platform/WholeFile.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <io.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "platform/Paths.h"
#include "platform/ProcessEnvironment.h"
#include "platform/win32/UniqueNames.h"
#include "platform/win32/WideText.h"
#include "tests/support/TestFolder.h"

namespace overta::platform {
namespace {

namespace fs = std::filesystem;
using Outcome = FileRead::Outcome;

// A handle the test holds for the length of one case.
struct Held {
    HANDLE handle = INVALID_HANDLE_VALUE;
    ~Held() {
        if (handle != INVALID_HANDLE_VALUE) ::CloseHandle(handle);
    }
};

class Win32WholeFileTest : public ::testing::Test {
public:
    std::string Path(const std::string& name) const { return Utf8FromPath(folder_.Path()) + "\\" + name; }
    std::string Write(const std::string& name, const std::string& text) const {
        std::ofstream(PathFromUtf8(Path(name)), std::ios::binary) << text;
        return Path(name);
    }
    // Opens the file as another program would, with the sharing given.
    void Hold(const std::string& path, DWORD share, Held& held) const {
        held.handle = ::CreateFileW(Widen(path).c_str(), GENERIC_READ | GENERIC_WRITE, share, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
        ASSERT_NE(held.handle, INVALID_HANDLE_VALUE) << path;
    }
    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder_.Path())) {
            names.push_back(Utf8FromPath(entry.path().filename()));
        }
        return names;
    }

protected:
    overta::testing::ScopedTestFolder folder_{"overta-win32-wholefile"};
};

struct KindCase {
    const char* name;
    // Makes the thing to read (holding what must stay open in `held`) and
    // returns its path.
    std::function<std::string(const Win32WholeFileTest&, Held&)> make;
    Outcome outcome;
    std::string bytes;
};

TEST_F(Win32WholeFileTest, EveryKindIsReadMissedOrRefusedWithoutThrowing) {
    const std::string pipeName =
        "\\\\.\\pipe\\overta-test-" + std::to_string(CurrentProcessId()) + "-" + RandomNameSuffix();
    const KindCase cases[] = {
        {"regular file", [](auto& t, Held&) { return t.Write("a", std::string("x\0y\r\n", 5)); }, Outcome::Read,
         std::string("x\0y\r\n", 5)},
        {"empty file", [](auto& t, Held&) { return t.Write("a", ""); }, Outcome::Read, ""},
        {"missing", [](auto& t, Held&) { return t.Path("none"); }, Outcome::Missing, ""},
        {"missing folder on the way", [](auto& t, Held&) { return t.Path("none\\a"); }, Outcome::Missing, ""},
        {"a file as a folder on the way", [](auto& t, Held&) { return t.Write("a", "x") + "\\b"; }, Outcome::Missing,
         ""},
        {"folder",
         [](auto& t, Held&) {
             fs::create_directory(PathFromUtf8(t.Path("dir")));
             return t.Path("dir");
         },
         Outcome::NotOpened, ""},
        // Devices open like files and are no file to read whole.
        {"null device", [](auto&, Held&) { return std::string("NUL"); }, Outcome::NotOpened, ""},
        {"console input", [](auto&, Held&) { return std::string("CONIN$"); }, Outcome::NotOpened, ""},
        {"pipe",
         [&pipeName](auto&, Held& held) {
             held.handle = ::CreateNamedPipeW(Widen(pipeName).c_str(), PIPE_ACCESS_DUPLEX, PIPE_TYPE_BYTE, 1, 0, 0,
                                              0, nullptr);
             EXPECT_NE(held.handle, INVALID_HANDLE_VALUE);
             return pipeName;
         },
         Outcome::NotOpened, ""},
        // Another program holds the file and shares nothing.
        {"held without sharing",
         [](auto& t, Held& held) {
             const std::string path = t.Write("a", "busy");
             t.Hold(path, 0, held);
             return path;
         },
         Outcome::NotOpened, ""},
    };
    for (const KindCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::error_code ignored;
        fs::remove_all(PathFromUtf8(Path("a")), ignored);
        Held held;
        const std::string path = c.make(*this, held);
        FileRead read;
        EXPECT_NO_THROW(read = ReadFile(path));
        EXPECT_EQ(read.outcome, c.outcome);
        EXPECT_EQ(read.bytes, c.bytes);
        if (c.outcome != Outcome::Read) {
            EXPECT_FALSE(read.Reason().empty());
        }
        // The two shorthands agree: unreadable is empty for a reader, and
        // no text at all for a writer that must not replace the file.
        EXPECT_EQ(ReadWholeFile(path), c.bytes);
        const std::optional<std::string> tried = TryReadWholeFile(path);
        if (c.outcome == Outcome::Read || c.outcome == Outcome::Missing) {
            ASSERT_TRUE(tried.has_value());
            EXPECT_EQ(*tried, c.bytes);
        } else {
            EXPECT_FALSE(tried.has_value());
        }
    }
}

// Another program has locked the whole file: it opens, and its first read
// fails. Wine keeps such locks only among the programs that ask for them, so
// there the read goes through, and the case is skipped with that reason.
TEST_F(Win32WholeFileTest, AFileAnotherProgramHasLockedIsRefusedAtItsFirstRead) {
    const std::string path = Write("a", "locked");
    Held held;
    Hold(path, FILE_SHARE_READ | FILE_SHARE_WRITE, held);
    OVERLAPPED at{};
    ASSERT_TRUE(::LockFileEx(held.handle, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 100, 0, &at));
    {
        Held other;
        other.handle = ::CreateFileW(Widen(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                     OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        ASSERT_NE(other.handle, INVALID_HANDLE_VALUE);
        char byte = 0;
        DWORD read = 0;
        if (::ReadFile(other.handle, &byte, 1, &read, nullptr)) {
            GTEST_SKIP() << "this system does not stop a read of a range another program has locked";
        }
    }
    const FileRead read = ReadFile(path);
    EXPECT_EQ(read.outcome, Outcome::ReadFailed);
    EXPECT_EQ(read.bytes, "");
    EXPECT_EQ(read.Reason(), std::string("read failed: ") + std::strerror(EACCES));
    EXPECT_EQ(TryReadWholeFile(path), std::nullopt);
}

TEST_F(Win32WholeFileTest, OpenForReadingGivesABinaryDescriptorOrTheReasonInErrno) {
    const std::string file = Write("a", "a\r\nb\x1a" "c");
    const int fd = OpenFileForReading(file);
    ASSERT_GE(fd, 0);
    char bytes[16] = {};
    // Binary: no line ending turned, and Ctrl-Z is no end of file.
    EXPECT_EQ(::_read(fd, bytes, sizeof bytes), 6);
    EXPECT_EQ(std::string(bytes, 6), "a\r\nb\x1a" "c");
    ::_close(fd);

    fs::create_directory(PathFromUtf8(Path("dir")));
    const struct {
        std::string path;
        int error;
    } refusals[] = {{Path("dir"), EISDIR}, {"NUL", EINVAL}, {Path("none"), ENOENT}};
    for (const auto& r : refusals) {
        errno = 0;
        EXPECT_EQ(OpenFileForReading(r.path), -1) << r.path;
        EXPECT_EQ(errno, r.error) << r.path;
    }
}

TEST_F(Win32WholeFileTest, AReplacementBesideAReaderLeavesTheReaderTheOldText) {
    const std::string path = Write("settings.ini", "old");
    const int reader = OpenFileForReading(path);
    ASSERT_GE(reader, 0);
    std::string error;
    EXPECT_TRUE(ReplaceFileAtomically(path, "new text", &error)) << error;
    char bytes[16] = {};
    EXPECT_EQ(::_read(reader, bytes, sizeof bytes), 3);
    EXPECT_EQ(std::string(bytes, 3), "old");
    ::_close(reader);
    EXPECT_EQ(ReadWholeFile(path), "new text");
    EXPECT_EQ(Names(), std::vector<std::string>{"settings.ini"});
}

TEST_F(Win32WholeFileTest, AReplacementThatCannotBeMadeLeavesTheOldFileAndNoTemporaryFile) {
    const std::string path = Write("settings.ini", "old");
    {
        // Held by a program that does not share deletion (as the C
        // runtime's own opens do not).
        Held held;
        Hold(path, FILE_SHARE_READ | FILE_SHARE_WRITE, held);
        std::string error;
        EXPECT_FALSE(ReplaceFileAtomically(path, "new", &error));
        EXPECT_NE(error.find("rename to " + path + ": "), std::string::npos) << error;
    }
    EXPECT_EQ(ReadWholeFile(path), "old");
    EXPECT_EQ(Names(), std::vector<std::string>{"settings.ini"});

    // A read-only file is not replaced either.
    ASSERT_TRUE(::SetFileAttributesW(Widen(path).c_str(), FILE_ATTRIBUTE_READONLY));
    EXPECT_FALSE(ReplaceFileAtomically(path, "new"));
    EXPECT_EQ(ReadWholeFile(path), "old");
    EXPECT_EQ(Names(), std::vector<std::string>{"settings.ini"});
    ::SetFileAttributesW(Widen(path).c_str(), FILE_ATTRIBUTE_NORMAL);

    std::string error;
    EXPECT_FALSE(ReplaceFileAtomically(Path("none\\x.ini"), "new", &error));
    EXPECT_EQ(error.rfind("create a temporary file in " + Path("none\\") + ": ", 0), 0u) << error;
}

TEST_F(Win32WholeFileTest, NamesOutsideAsciiReachTheSystemWhole) {
    const std::string name = "\xC3\x9C" "bersicht-\xE6\x97\xA5\xE6\x9C\xAC.ini";  // "Übersicht-日本.ini"
    const std::string path = Path(name);
    ASSERT_TRUE(ReplaceFileAtomically(path, "[S]\r\n"));
    EXPECT_EQ(ReadWholeFile(path), "[S]\r\n");
    WIN32_FIND_DATAW found{};
    const HANDLE search = ::FindFirstFileW(Widen(path).c_str(), &found);
    ASSERT_NE(search, INVALID_HANDLE_VALUE);
    ::FindClose(search);
    EXPECT_EQ(std::wstring(found.cFileName), L"\u00DCbersicht-\u65E5\u672C.ini");

    // Leftover temporary files are found and removed by their names.
    std::ofstream(PathFromUtf8(Path(std::string(kTemporaryFilePrefix) + "\xC3\xA4")), std::ios::binary) << "x";
    EXPECT_EQ(RemoveTemporaryFiles(Utf8FromPath(folder_.Path())), 1);
    EXPECT_EQ(Names(), std::vector<std::string>{name});
}

TEST_F(Win32WholeFileTest, ALimitReadsOnlyTheStartOfTheFile) {
    const std::string path = Write("a", std::string(100000, 'a') + "tail");
    const FileRead read = ReadFile(path, 70000);
    EXPECT_EQ(read.outcome, Outcome::Read);
    EXPECT_EQ(read.bytes, std::string(70000, 'a'));
    EXPECT_EQ(ReadFile(path, 0).bytes, "");
}

}  // namespace
}  // namespace overta::platform
