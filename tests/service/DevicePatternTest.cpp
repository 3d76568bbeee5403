/*
 * Tests the two helpers that turn a devcon-style pattern into a device id and then look that id
 * up, ignoring case, inside a device path.
 */
#include "sim/service/DevicePattern.h"

#include <gtest/gtest.h>

namespace overta::service {
namespace {

TEST(DevicePattern, StripsQuotesAndStars) {
    struct Case {
        const char* pattern;
        std::optional<std::string> id;
    };
    // Surrounding quotes and stars are stripped. A pattern left empty or blank after stripping
    // gives no id, so "**" or " \"* *\" " never turn into a match-everything id.
    const Case cases[] = {
        {"\"*VID_0EEF*\"", "VID_0EEF"},
        {"*VID_0EEF*", "VID_0EEF"},
        {"VID_0EEF", "VID_0EEF"},
        {"\"**\"", std::nullopt},
        {"\"\"", std::nullopt},
        {"*", std::nullopt},
        {"", std::nullopt},
        {" \"* *\" ", std::nullopt},
        {"\"*PID_C002&COL03*\"", "PID_C002&COL03"},
    };
    for (const auto& c : cases) EXPECT_EQ(DeviceIdOfPattern(c.pattern), c.id) << c.pattern;
}

TEST(DevicePattern, MatchesCaseInsensitivelyAsSubstring) {
    const std::string path = "\\\\?\\hid#vid_0eef&pid_c002&col03#7&2a&0&0002";
    EXPECT_TRUE(PathContainsId(path, "VID_0EEF"));
    EXPECT_TRUE(PathContainsId(path, "pid_C002&Col03"));
    EXPECT_FALSE(PathContainsId(path, "VID_04E7"));
    // An empty id matches nothing, and an id longer than the path can never be found in it.
    EXPECT_FALSE(PathContainsId(path, ""));
    EXPECT_FALSE(PathContainsId("", "VID"));
    EXPECT_FALSE(PathContainsId("vid_0ee", "VID_0EEF"));
}

}  // namespace
}  // namespace overta::service
