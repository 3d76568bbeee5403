#include "platform/PrivateProfile.h"
#include "platform/WholeFile.h"
#include "tests/support/TestFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace overta::platform {
namespace {

class PrivateProfileTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = overta::testing::MakeTestFolder("overta-profile");
        std::filesystem::create_directories(folder_);
        path_ = (folder_ / "settings.ini").string();
    }
    void TearDown() override { std::filesystem::remove_all(folder_); }
    void Write(const std::string& text) { std::ofstream(path_, std::ios::binary) << text; }

    std::filesystem::path folder_;
    std::string path_;
};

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
