// Program folder, configuration folder and the system version setting on
// POSIX systems.
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/ProgramFolder.h"
#include "platform/SystemVersion.h"
#include "platform/posix/XdgConfigFolder.h"

namespace overta::platform {
namespace {

// An empty OVERTA_HOME counts as unset, and a trailing slash is added only when it is missing.
// Otherwise the folder is the module path up to and including its last '/'. A module at the root
// gives "/", and an empty module gives "".
TEST(ProgramFolderTest, TheExecutablesFolderUnlessOvertaHomeSaysOtherwise) {
    const struct {
        std::optional<std::string> home;
        const char* module;
        const char* folder;
    } cases[] = {
        {std::nullopt, "/opt/overta/bin/oVertaUpdate", "/opt/overta/bin/"},
        {std::string(""), "/opt/overta/bin/oVertaUpdate", "/opt/overta/bin/"},
        {std::string("/srv/line3"), "/opt/overta/bin/oVertaUpdate", "/srv/line3/"},
        {std::string("/srv/line3/"), "/opt/overta/bin/oVertaUpdate", "/srv/line3/"},
        {std::nullopt, "/oVertaUpdate", "/"},
        {std::nullopt, "", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ProgramFolderFrom(c.home, c.module), c.folder) << c.module;
    }
}

TEST(ProgramFolderTest, TheRunningProgramIsFoundThroughProc) {
    const std::string module = ModuleFileName();
    ASSERT_FALSE(module.empty());
    EXPECT_EQ(module.front(), '/');
    EXPECT_NE(module.find("platform_tests"), std::string::npos) << module;
    // FolderOf keeps everything up to and including the last '/', so appending the base name
    // rebuilds the full path.
    EXPECT_EQ(FolderOf(module) + module.substr(module.rfind('/') + 1), module);
}

// ProgramFolder reads OVERTA_HOME on each call, so the setenv and unsetenv here change its result
// at once. Afterwards it falls back to the running executable's folder.
TEST(ProgramFolderTest, OvertaHomeInTheEnvironmentOverridesTheProgramFolder) {
    setenv("OVERTA_HOME", "/srv/line3", 1);
    EXPECT_EQ(ProgramFolder(), "/srv/line3/");
    unsetenv("OVERTA_HOME");
    EXPECT_EQ(ProgramFolder(), FolderOf(ModuleFileName()));
}

// XDG_CONFIG_HOME is used only when it is an absolute path. An empty or relative value falls back
// to HOME plus ".config/", with no doubled slash when HOME ends in '/'. With both unset the result
// is "".
TEST(ProgramFolderTest, ConfigFolderFollowsTheXdgRules) {
    const struct {
        std::optional<std::string> xdg;
        std::optional<std::string> home;
        const char* folder;
    } cases[] = {
        {std::string("/cfg"), std::string("/home/op"), "/cfg/"},
        {std::nullopt, std::string("/home/op"), "/home/op/.config/"},
        {std::string(""), std::string("/home/op/"), "/home/op/.config/"},
        {std::string("relative/cfg"), std::string("/home/op"), "/home/op/.config/"},
        {std::nullopt, std::nullopt, ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ConfigFolderFrom(c.xdg, c.home), c.folder) << c.xdg.value_or("(unset)");
    }
}

// QuerySystemVersion reads OVERTA_SYSTEM_VERSION on each call. A value that does not parse as a
// version, such as "seven", gives 6.1 just as an unset value does.
TEST(SystemVersionTest, TheQueryReportsSixOneUnlessTheSettingIsAVersion) {
    const struct {
        const char* setting;  // nullptr: unset
        SystemVersion version;
    } cases[] = {{nullptr, {6, 1}}, {"5.1", {5, 1}}, {"6.0", {6, 0}}, {"seven", {6, 1}}};
    for (const auto& c : cases) {
        if (c.setting) {
            setenv("OVERTA_SYSTEM_VERSION", c.setting, 1);
        } else {
            unsetenv("OVERTA_SYSTEM_VERSION");
        }
        EXPECT_EQ(QuerySystemVersion(), c.version) << (c.setting ? c.setting : "(unset)");
    }
    // The setting is removed afterwards, so later tests see the default 6.1.
    unsetenv("OVERTA_SYSTEM_VERSION");
}

}  // namespace
}  // namespace overta::platform
