// A private-profile write that fails on POSIX systems.
#include <gtest/gtest.h>

#include "platform/PrivateProfile.h"
#include "platform/WholeFile.h"
#include "tests/platform/PrivateProfileFixture.h"

namespace overta::platform {
namespace {

using test::PrivateProfileTest;

TEST_F(PrivateProfileTest, FailedWriteReturnsZeroAndLeavesTheOldFile) {
    // A folder that does not exist cannot take the temporary file.
    EXPECT_EQ(WritePrivateProfileString("S", "k", "v", (folder_ / "no-such-folder" / "x.ini").string()), 0);
    // An existing file in a folder that nobody, root included, can create files in.
    const std::string before = ReadWholeFile("/proc/version");
    ASSERT_FALSE(before.empty());
    EXPECT_EQ(WritePrivateProfileString("S", "k", "v", "/proc/version"), 0);
    EXPECT_EQ(ReadWholeFile("/proc/version"), before);
}

}  // namespace
}  // namespace overta::platform
