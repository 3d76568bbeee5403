/*
 * Splits and joins path text and converts between UTF-8 strings and std::filesystem paths through
 * their char8_t form.
 */
#include "platform/Paths.h"

namespace overta::platform {

std::string FolderOf(std::string_view path) {
    // Scans back from the end: "a/b/c.txt" gives "a/b/", while "c.txt" gives empty.
    for (std::size_t i = path.size(); i > 0; --i) {
        if (IsPathSeparator(path[i - 1])) return std::string(path.substr(0, i));
    }
    return {};
}

std::string WithTrailingSeparator(std::string folder) {
    // On POSIX "dir" becomes "dir/", and "dir/" is left as it is.
    if (!folder.empty() && !IsPathSeparator(folder.back())) {
        folder.push_back(PathSeparator());
    }
    return folder;
}

std::filesystem::path PathFromUtf8(std::string_view text) {
    return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

std::string Utf8FromPath(const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

}  // namespace overta::platform
