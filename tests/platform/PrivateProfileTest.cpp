// Private-profile calls on files: buffers, lists, missing files and the
// atomic write. How a write fails on each system is tested with it (posix/,
// win32/).
#include "platform/PrivateProfile.h"
#include "platform/WholeFile.h"
#include "tests/platform/PrivateProfileFixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace overta::platform {
namespace {

using test::PrivateProfileTest;

TEST_F(PrivateProfileTest, CutsAStringToTheBuffer) {
    Write("[S]\nk=" + std::string(300, 'v') + "\n");
    char buffer[256];
    EXPECT_EQ(GetPrivateProfileString("S", "k", "", buffer, 255, path_), 254u);
    EXPECT_EQ(std::string(buffer), std::string(254, 'v'));
    EXPECT_EQ(GetPrivateProfileString("S", "missing", "dflt", buffer, 255, path_), 4u);
    EXPECT_STREQ(buffer, "dflt");
}

TEST_F(PrivateProfileTest, PacksAndCutsLists) {
    Write("[AAAA]\n[BBBBBB]\n");
    char buffer[32];
    std::fill(std::begin(buffer), std::end(buffer), 'x');
    EXPECT_EQ(GetPrivateProfileSectionNames(buffer, sizeof buffer, path_), 12u);
    EXPECT_EQ(std::string(buffer, 13), std::string("AAAA\0BBBBBB\0\0", 13));

    // Ten bytes hold "AAAA\0BBB" and the two closing NULs.
    std::fill(std::begin(buffer), std::end(buffer), 'x');
    EXPECT_EQ(GetPrivateProfileSectionNames(buffer, 10, path_), 8u);
    EXPECT_EQ(std::string(buffer, 10), std::string("AAAA\0BBB\0\0", 10));
    EXPECT_EQ(buffer[10], 'x');
}

TEST_F(PrivateProfileTest, MissingFileReadsAsEmpty) {
    std::filesystem::remove(path_);
    char buffer[16] = "junk";
    EXPECT_EQ(GetPrivateProfileSectionNames(buffer, sizeof buffer, path_), 0u);
    EXPECT_EQ(buffer[0], '\0');
    EXPECT_EQ(GetPrivateProfileKeyNames("S", buffer, sizeof buffer, path_), 0u);
}

TEST_F(PrivateProfileTest, WriteCreatesAndReplacesTheFileAtomically) {
    EXPECT_NE(WritePrivateProfileString("S", "k", "1", path_), 0);
    EXPECT_EQ(ReadWholeFile(path_), "[S]\r\nk=1\r\n");
    EXPECT_NE(WritePrivateProfileString("S", "k", "2", path_), 0);
    EXPECT_EQ(ReadWholeFile(path_), "[S]\r\nk=2\r\n");
    // No temporary file is left behind.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder_), {}), 1);
}

}  // namespace
}  // namespace overta::platform
