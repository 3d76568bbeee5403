// The state folder of ovsim: one file per controller, "<name>.state.json".
//
// Every save replaces the file atomically: the new content goes to a
// temporary file in the same folder, is flushed to disk (fsync), and is then
// renamed over the old file, and the folder itself is synced so the rename is
// durable. A process killed at any instant (SIGKILL included) therefore leaves
// either the old or the new file, never a torn one; a leftover temporary file
// is ignored and removed the next time the store opens the folder.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace overta::service {

class StateStore {
public:
    // Creates the folder when it does not exist.
    explicit StateStore(std::filesystem::path folder);

    bool Ok() const { return ok_; }
    const std::string& Error() const { return error_; }
    const std::filesystem::path& Folder() const { return folder_; }

    // Controller names are file names here: letters, digits, '-', '_' and '.'
    // (not leading) only.
    static bool ValidName(std::string_view name);
    std::filesystem::path FileOf(std::string_view name) const;

    bool Save(std::string_view name, std::string_view content, std::string* error = nullptr) const;
    std::optional<std::string> Load(std::string_view name) const;

private:
    std::filesystem::path folder_;
    bool ok_ = false;
    std::string error_;
};

}  // namespace overta::service
