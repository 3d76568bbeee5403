// A folder of the running test's own under the temporary folder, made with
// MakeUniqueFolder (mkdtemp on POSIX systems): "<prefix>-<test name>-XXXXXX".
// The random part keeps two test runs side by side, a repeated test and a
// test run beside a station apart; the test name tells whose a leftover
// folder was. The name is cut to 40 characters, so a socket inside the
// folder keeps within a socket address. The caller removes it.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <system_error>

#include "platform/Paths.h"

namespace overta::testing {

inline std::filesystem::path MakeTestFolder(const std::string& prefix) {
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = prefix + "-" + (test != nullptr ? std::string(test->name()) : std::string("setup"));
    for (char& c : name)
        if (c == '/') c = '_';  // parameterised test names hold '/'
    if (name.size() > 40) name.resize(40);
    const std::string start = platform::Utf8FromPath(std::filesystem::temp_directory_path() / (name + "-"));
    const std::string folder = platform::MakeUniqueFolder(start);
    if (folder.empty()) throw std::runtime_error("cannot make a test folder from " + start + "XXXXXX");
    return platform::PathFromUtf8(folder);
}

// A test folder of MakeTestFolder's, removed with what it holds when the
// object goes (whatever ended the test).
class ScopedTestFolder {
public:
    explicit ScopedTestFolder(const std::string& prefix) : path_(MakeTestFolder(prefix)) {}
    ~ScopedTestFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    ScopedTestFolder(const ScopedTestFolder&) = delete;
    ScopedTestFolder& operator=(const ScopedTestFolder&) = delete;

    const std::filesystem::path& Path() const { return path_; }
    // The path of `name` in the folder.
    std::string File(const std::string& name) const { return (path_ / name).string(); }

private:
    std::filesystem::path path_;
};

}  // namespace overta::testing
