// A folder of the running test's own, made the tests' one way
// (MakeTestFolder) and removed when it goes out of scope, so a test that
// stops at a failed assertion leaves nothing behind either. Used by the
// simulator's and the device library's tests.
#pragma once

#include <filesystem>
#include <string>
#include <system_error>

#include "tests/support/TestFolder.h"

namespace overta::testing {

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
    // The path of `name` inside the folder, as text.
    std::string operator/(const std::string& name) const { return (path_ / name).string(); }

private:
    std::filesystem::path path_;
};

}  // namespace overta::testing
