// Loading libraries on Windows: only by full path, entries by name and by
// ordinal, and every kind of broken library refused with the system's
// reason, without a box and without a crash.
#include <gtest/gtest.h>

#include <windows.h>

#include <array>
#include <fstream>
#include <string>

#include "platform/DynamicLibrary.h"
#include "platform/LoadableModule.h"
#include "platform/Paths.h"
#include "platform/win32/LibraryOrdinal.h"
#include "platform/win32/SystemError.h"
#include "platform/win32/WideText.h"
#include "tests/support/TestFolder.h"

#ifndef OVERTA_TEST_LIBRARY
#error "OVERTA_TEST_LIBRARY must name the test library"
#endif

namespace overta::platform {
namespace {

// The test library's full Windows path (the build names it by its POSIX
// path, which Wine maps; a station's paths are Windows paths).
std::string TestLibraryPath() {
    // Zero-filled so that if the call writes nothing, Narrow receives an empty string; the path is
    // resolved against the process's current folder.
    wchar_t full[MAX_PATH] = {};
    ::GetFullPathNameW(Widen(OVERTA_TEST_LIBRARY).c_str(), MAX_PATH, full, nullptr);
    return Narrow(full);
}

TEST(DynamicLibraryTest, EntriesAreFoundByNameAndByOrdinal) {
    std::string why;
    // On failure OpenLibrary returns nullptr and fills why, which the assertion prints.
    void* library = OpenLibrary(TestLibraryPath(), &why);
    ASSERT_NE(library, nullptr) << why;
    // LibraryEntry returns an untyped address, so it is cast to the signature the test library
    // exports for this name; 2 + 3 must give 5.
    const auto add = reinterpret_cast<int (*)(int, int)>(LibraryEntry(library, "overta_test_add"));
    ASSERT_NE(add, nullptr);
    EXPECT_EQ(add(2, 3), 5);
    // A name the library does not export gives nullptr.
    EXPECT_EQ(LibraryEntry(library, "overta_test_missing"), nullptr);
    // Ordinal 5 has no name; 2 is the named entry's number.
    const auto byOrdinal = reinterpret_cast<int (*)()>(LibraryEntryByOrdinal(library, 5));
    ASSERT_NE(byOrdinal, nullptr);
    EXPECT_EQ(byOrdinal(), 42);
    // The named entry has ordinal 2, so looking it up by that number must give the same address as
    // looking it up by name.
    EXPECT_EQ(LibraryEntryByOrdinal(library, 2), reinterpret_cast<void*>(add));
    // An entry exported only by ordinal cannot be found by any name.
    EXPECT_EQ(LibraryEntry(library, "overta_test_by_ordinal"), nullptr);
    // 0 is below every ordinal, 3 and 6 are numbers this library leaves unused, and 0x10000 lies
    // past the 16-bit range of Windows ordinals; each must give nullptr.
    for (const unsigned missing : {0u, 3u, 6u, 0x10000u}) {
        EXPECT_EQ(LibraryEntryByOrdinal(library, missing), nullptr) << missing;
    }
    // Entry addresses such as add cannot be used once the library is closed.
    CloseLibrary(library);
}

TEST(DynamicLibraryTest, OnlyAFullPathIsLoaded) {
    // Each path is relative in its own way: bare names, which the system would search for; ".\\",
    // taken from the current folder; a leading "\\", rooted on the current drive; and "C:" with no
    // separator, relative to that drive's current folder.
    for (const char* path : {"TestLibrary.dll", "overta_test_library.dll", ".\\overta_test_library.dll",
                             "\\overta_test_library.dll", "C:overta_test_library.dll"}) {
        std::string why;
        EXPECT_EQ(OpenLibrary(path, &why), nullptr) << path;
        // Every such path gets this same fixed reason before any load is tried.
        EXPECT_EQ(why, "not a full path; only a library named by its full path is loaded") << path;
    }
}

TEST(DynamicLibraryTest, BrokenLibrariesAreRefusedWithTheSystemsReason) {
    const overta::testing::ScopedTestFolder folder("overta-broken-library");
    const std::string text = Utf8FromPath(folder.Path()) + "\\text.dll";
    std::ofstream(PathFromUtf8(text), std::ios::binary) << "not a library\r\n";
    const std::string empty = Utf8FromPath(folder.Path()) + "\\empty.dll";
    // flush on the temporary stream creates a file of zero bytes.
    std::ofstream(PathFromUtf8(empty), std::ios::binary).flush();
    const struct {
        std::string path;
        DWORD error;
        const char* name;
    } cases[] = {
        {Utf8FromPath(folder.Path()) + "\\missing.dll", ERROR_MOD_NOT_FOUND, "missing.dll"},
        {text, ERROR_BAD_EXE_FORMAT, "text.dll"},
        {empty, ERROR_BAD_EXE_FORMAT, "empty.dll"},
    };
    for (const auto& c : cases) {
        std::string why;
        EXPECT_EQ(OpenLibrary(c.path, &why), nullptr) << c.path;
        // The expected text comes from the same SystemErrorText call, so the test holds whatever
        // wording the system's messages use.
        EXPECT_EQ(why, SystemErrorText(c.error, c.name)) << c.path;
    }
}

TEST(LoadableModuleTest, AModuleIsLoadedWholeOrRefusedWithOneLine) {
    void* entries[2] = {};
    const std::array<const char*, 2> names = {"overta_test_version", "overta_test_add"};
    std::string error;
    // The entries are filled in the order of names, so entries[1] is overta_test_add, and 20 + 22
    // gives 42.
    ASSERT_TRUE(LoadModule(TestLibraryPath(), "test module", 7, names, entries, &error)) << error;
    EXPECT_EQ(reinterpret_cast<int (*)(int, int)>(entries[1])(20, 22), 42);

    EXPECT_FALSE(LoadModule(TestLibraryPath(), "test module", 8, names, entries, &error));
    EXPECT_EQ(error, "test module " + TestLibraryPath() + ": implements interface version 7, this program needs version 8");

    const std::array<const char*, 3> more = {"overta_test_version", "overta_test_sub", "overta_test_mul"};
    void* three[3] = {};
    // The version entry exists here, so the failure comes only from the two names the library
    // lacks, listed comma-separated in the order they were asked for.
    EXPECT_FALSE(LoadModule(TestLibraryPath(), "test module", 7, more, three, &error));
    EXPECT_EQ(error, "test module " + TestLibraryPath() + ": lacks overta_test_sub, overta_test_mul");

    EXPECT_FALSE(LoadModule("C:\\no-such-folder\\module.dll", "test module", 7, names, entries, &error));
    // rfind with position 0 tests only for this prefix; the system's reason after it varies.
    EXPECT_EQ(error.rfind("test module C:\\no-such-folder\\module.dll: cannot be loaded: ", 0), 0u) << error;
}

}  // namespace
}  // namespace overta::platform
