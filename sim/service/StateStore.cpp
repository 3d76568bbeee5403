#include "sim/service/StateStore.h"

#include "platform/WholeFile.h"

namespace overta::service {
namespace {

constexpr std::string_view kStateSuffix = ".state.json";

}  // namespace

StateStore::StateStore(std::filesystem::path folder) : folder_(std::move(folder)) {
    std::error_code ec;
    std::filesystem::create_directories(folder_, ec);
    if (!std::filesystem::is_directory(folder_, ec)) {
        error_ = "cannot use state folder " + folder_.string();
        return;
    }
    // Temporary files of a save that was cut short hold nothing that the
    // state file does not (or did not yet) have: drop them.
    platform::RemoveTemporaryFiles(folder_.string());
    ok_ = true;
}

bool StateStore::ValidName(std::string_view name) {
    if (name.empty() || name.size() > 64 || name[0] == '.') return false;
    for (char c : name) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                        c == '_' || c == '.';
        if (!ok) return false;
    }
    return true;
}

std::filesystem::path StateStore::FileOf(std::string_view name) const {
    return folder_ / (std::string(name) + std::string(kStateSuffix));
}

bool StateStore::Save(std::string_view name, std::string_view content, std::string* error) const {
    if (!ValidName(name)) {
        if (error != nullptr) *error = "invalid controller name";
        return false;
    }
    return platform::ReplaceFileAtomically(FileOf(name).string(), content, error);
}

std::optional<std::string> StateStore::Load(std::string_view name) const {
    if (!ValidName(name)) return std::nullopt;
    // Nothing for a controller without a file or with one that cannot be read.
    platform::FileRead read = platform::ReadFile(FileOf(name).string());
    if (!read.Ok()) return std::nullopt;
    return std::move(read.bytes);
}

}  // namespace overta::service
