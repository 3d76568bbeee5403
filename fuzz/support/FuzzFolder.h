// A folder of the fuzz process's own under the temporary folder, made once
// (mkdtemp, "<prefix>-XXXXXX") and removed with everything in it when the
// process exits, so neither a fuzzing run nor a seed replay leaves one behind.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <string>
#include <system_error>

namespace overta::fuzz {

class FuzzFolder {
public:
    explicit FuzzFolder(const std::string& prefix) {
        std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
        if (::mkdtemp(pattern.data()) == nullptr) __builtin_trap();
        path_ = pattern;
    }
    ~FuzzFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    FuzzFolder(const FuzzFolder&) = delete;
    FuzzFolder& operator=(const FuzzFolder&) = delete;

    const std::string& Path() const { return path_; }

private:
    std::string path_;
};

}  // namespace overta::fuzz
