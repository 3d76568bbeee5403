// Program folder, configuration folder, unique folders, the environment and
// the system version on Windows.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdlib>
#include <filesystem>
#include <set>

#include "platform/Paths.h"
#include "platform/ProcessEnvironment.h"
#include "platform/ProgramFolder.h"
#include "platform/SystemVersion.h"
#include "platform/win32/WideText.h"
#include "tests/support/TestFolder.h"

namespace overta::platform {
namespace {

TEST(ProgramFolderTest, TheExecutablesFolderUnlessOvertaHomeSaysOtherwise) {
    const struct {
        std::optional<std::string> home;
        const char* module;
        const char* folder;
    } cases[] = {
        {std::nullopt, "C:\\overta\\bin\\oVertaUpdate.exe", "C:\\overta\\bin\\"},
        {std::string(""), "C:\\overta\\bin\\oVertaUpdate.exe", "C:\\overta\\bin\\"},
        {std::string("D:\\line3"), "C:\\overta\\bin\\oVertaUpdate.exe", "D:\\line3\\"},
        {std::string("D:\\line3\\"), "C:\\overta\\bin\\oVertaUpdate.exe", "D:\\line3\\"},
        // '/' separates folders on Windows too, and ends one.
        {std::string("D:/line3/"), "C:\\overta\\bin\\oVertaUpdate.exe", "D:/line3/"},
        {std::nullopt, "C:/overta/bin/oVertaUpdate.exe", "C:/overta/bin/"},
        {std::nullopt, "\\\\server\\tools\\oVertaUpdate.exe", "\\\\server\\tools\\"},
        {std::nullopt, "C:\\oVertaUpdate.exe", "C:\\"},
        {std::nullopt, "oVertaUpdate.exe", ""},
    };
    // An empty OVERTA_HOME counts as unset. A home gets a backslash appended only when it lacks a
    // trailing separator, so "D:\\line3" becomes "D:\\line3\\" but "D:/line3/" is kept. Otherwise
    // the folder is the module path through its last separator, so a bare file name gives "".
    for (const auto& c : cases) {
        EXPECT_EQ(ProgramFolderFrom(c.home, c.module), c.folder) << c.module;
    }
}

TEST(ProgramFolderTest, TheRunningProgramIsFoundThroughTheSystem) {
    const std::string module = ModuleFileName();
    ASSERT_GT(module.size(), 3u);
    // Characters 1 and 2 being ":\\" means a drive-letter path such as "C:\\...".
    EXPECT_EQ(module.substr(1, 2), ":\\") << module;
    EXPECT_TRUE(module.ends_with("\\platform_tests.exe")) << module;
    // FolderOf keeps the trailing backslash, so appending the file name rebuilds the path exactly.
    EXPECT_EQ(FolderOf(module) + "platform_tests.exe", module);
}

TEST(ProgramFolderTest, OvertaHomeInTheEnvironmentOverridesTheProgramFolder) {
    ASSERT_TRUE(SetEnvironmentValue("OVERTA_HOME", "D:\\line3"));
    EXPECT_EQ(ProgramFolder(), "D:\\line3\\");
    ASSERT_TRUE(UnsetEnvironmentValue("OVERTA_HOME"));
    // With the variable removed, the result falls back to the running program's own folder.
    EXPECT_EQ(ProgramFolder(), FolderOf(ModuleFileName()));
}

// The user's roaming application data folder, which the system also names
// in the environment.
TEST(ProgramFolderTest, TheConfigFolderIsTheUsersRoamingApplicationData) {
    const auto appData = EnvironmentValue("APPDATA");
    ASSERT_TRUE(appData.has_value());
    // The folder is the APPDATA value with a backslash appended.
    EXPECT_EQ(ConfigFolder(), *appData + "\\");
}

TEST(PathsTest, UniqueFoldersAreNewEachTimeAndKeepTheirPrefix) {
    const overta::testing::ScopedTestFolder parent("overta-unique");
    // "Prüfung-" outside ASCII: the folder's name reaches the system whole.
    const std::string prefix = Utf8FromPath(parent.Path()) + "\\Pr\xC3\xBC" "fung-";
    std::set<std::string> made;
    for (int i = 0; i < 20; ++i) {
        const std::string folder = MakeUniqueFolder(prefix);
        // Each call appends exactly six bytes to the prefix.
        ASSERT_EQ(folder.size(), prefix.size() + 6) << folder;
        EXPECT_EQ(folder.substr(0, prefix.size()), prefix);
        const DWORD attributes = ::GetFileAttributesW(Widen(folder).c_str());
        ASSERT_NE(attributes, INVALID_FILE_ATTRIBUTES) << folder;
        EXPECT_NE(attributes & FILE_ATTRIBUTE_DIRECTORY, 0u);
        made.insert(folder);
    }
    // Twenty distinct entries in the set means no name was handed out twice.
    EXPECT_EQ(made.size(), 20u);
    // When the parent folder does not exist, the result is an empty string.
    EXPECT_EQ(MakeUniqueFolder(Utf8FromPath(parent.Path()) + "\\no-such-folder\\x-"), "");
}

TEST(ProcessEnvironmentTest, ValuesAreSetReadAndRemovedAsUtf8AndSeenByTheRuntime) {
    const char* name = "OVERTA_TEST_ENVIRONMENT";
    // Split again so that 'e' is not read as part of the "\x9F" escape.
    const std::string value = "Gr\xC3\xBC\xC3\x9F" "e \xE6\x97\xA5";  // "Grüße 日"
    ASSERT_TRUE(SetEnvironmentValue(name, value));
    EXPECT_EQ(EnvironmentValue(name), value);
    wchar_t wide[32] = {};
    ASSERT_GT(::GetEnvironmentVariableW(L"OVERTA_TEST_ENVIRONMENT", wide, 32), 0u);
    // The UTF-8 value reaches the system as the matching UTF-16 text.
    EXPECT_EQ(std::wstring(wide), L"Gr\u00FC\u00DFe \u65E5");

    ASSERT_TRUE(SetEnvironmentValue(name, "plain"));
    // getenv reads the C runtime's own copy of the environment, which must follow both setting and
    // removal.
    ASSERT_NE(std::getenv(name), nullptr);
    EXPECT_STREQ(std::getenv(name), "plain");

    ASSERT_TRUE(UnsetEnvironmentValue(name));
    EXPECT_EQ(EnvironmentValue(name), std::nullopt);
    EXPECT_EQ(std::getenv(name), nullptr);
    EXPECT_EQ(CurrentProcessId(), ::GetCurrentProcessId());
}

// The version the system's kernel keeps in the page it shares with every
// process, which no compatibility setting changes.
SystemVersion KernelVersion() {
    const auto* shared = reinterpret_cast<const volatile ULONG*>(0x7FFE0000);
    // The offsets are in bytes; the pointer is to 4-byte ULONGs, so each is divided by 4 to index
    // the page, and volatile makes every element come from the page itself.
    return SystemVersion{static_cast<unsigned>(shared[0x26C / 4]), static_cast<unsigned>(shared[0x270 / 4])};
}

TEST(SystemVersionTest, TheQueryReportsTheSystemsVersionUnlessTheSettingIsAVersion) {
    const SystemVersion system = KernelVersion();
    ASSERT_GE(system.major, 5u);
    EXPECT_EQ(OperatingSystemVersion(), system);
    const struct {
        const char* setting;  // nullptr: unset
        SystemVersion version;
    } cases[] = {{nullptr, system}, {"5.1", {5, 1}}, {"6.0", {6, 0}}, {"seven", system}};
    for (const auto& c : cases) {
        if (c.setting) {
            SetEnvironmentValue("OVERTA_SYSTEM_VERSION", c.setting);
        } else {
            UnsetEnvironmentValue("OVERTA_SYSTEM_VERSION");
        }
        EXPECT_EQ(QuerySystemVersion(), c.version) << (c.setting ? c.setting : "(unset)");
    }
    // Removed at the end so later tests run without the setting.
    UnsetEnvironmentValue("OVERTA_SYSTEM_VERSION");
}

}  // namespace
}  // namespace overta::platform
