// A private-profile write that fails on Windows: the old file stays as it
// was and no temporary file is left beside it.
#include "platform/PrivateProfile.h"
#include "platform/WholeFile.h"
#include "platform/win32/WideText.h"
#include "tests/platform/PrivateProfileFixture.h"

#include <gtest/gtest.h>

#include <filesystem>

// After the platform's headers: <windows.h> maps the system's
// private-profile names onto their W forms, and here the name is the
// platform's own call.
#include <windows.h>
#undef WritePrivateProfileString

namespace overta::platform {
namespace {

using test::PrivateProfileTest;

TEST_F(PrivateProfileTest, FailedWriteReturnsZeroAndLeavesTheOldFile) {
    // A folder that does not exist cannot take the temporary file.
    EXPECT_EQ(WritePrivateProfileString("S", "k", "v", (folder_ / "no-such-folder" / "x.ini").string()), 0);

    // Another program holds the file open without letting it be replaced.
    Write("[S]\r\nk=old\r\n");
    const HANDLE holder = ::CreateFileW(Widen(path_).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                        nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(holder, INVALID_HANDLE_VALUE);
    EXPECT_EQ(WritePrivateProfileString("S", "k", "new", path_), 0);
    ::CloseHandle(holder);
    EXPECT_EQ(ReadWholeFile(path_), "[S]\r\nk=old\r\n");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder_), {}), 1);

    // Once the file is free again the write goes through.
    EXPECT_NE(WritePrivateProfileString("S", "k", "new", path_), 0);
    EXPECT_EQ(ReadWholeFile(path_), "[S]\r\nk=new\r\n");
}

}  // namespace
}  // namespace overta::platform
