// A folder of the running test's own under the temporary folder, made with
// mkdtemp: "<prefix>-<test name>-XXXXXX". The random part keeps two test
// runs side by side, a repeated test and a test run beside a station apart;
// the test name tells whose a leftover folder was. The caller removes it.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <stdexcept>
#include <string>

namespace overta::testing {

inline std::filesystem::path MakeTestFolder(const std::string& prefix) {
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = prefix + "-" + (test != nullptr ? std::string(test->name()) : std::string("setup"));
    for (char& c : name)
        if (c == '/') c = '_';  // parameterised test names hold '/'
    std::string pattern = (std::filesystem::temp_directory_path() / (name + "-XXXXXX")).string();
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot make a test folder from " + pattern);
    return pattern;
}

}  // namespace overta::testing
