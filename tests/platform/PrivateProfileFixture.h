// The private-profile tests' fixture: a settings file path in a folder of
// the test's own. Shared by the tests of every system (one fixture type for
// the suite, so it lives in a named namespace).
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/TestFolder.h"

namespace overta::platform::test {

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

}  // namespace overta::platform::test
