/*
 * Splits filter text into (display name, pattern) pairs, and answers open-file requests from a
 * script for tests.
 */
#include "platform/FileDialog.h"

namespace overta::platform {

std::vector<std::pair<std::string, std::string>> FilterPairs(std::string_view filter) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (start < filter.size()) {
        const std::size_t bar = filter.find('|', start);
        if (bar == std::string_view::npos) {
            parts.emplace_back(filter.substr(start));
            break;
        }
        // An empty part stops parsing, so the closing "||" adds nothing, and an empty part in
        // mid-filter drops everything after it.
        if (bar == start) break;  // "||" ends the filter
        parts.emplace_back(filter.substr(start, bar - start));
        start = bar + 1;
    }
    std::vector<std::pair<std::string, std::string>> pairs;
    // A leftover odd part is dropped: "A|*.a|B" gives one pair.
    for (std::size_t i = 0; i + 1 < parts.size(); i += 2) pairs.emplace_back(parts[i], parts[i + 1]);
    return pairs;
}

std::optional<std::string> ScriptedFileDialog::OpenFile(const FileDialogRequest& request) {
    // The request is recorded before the script is checked, so a cancel caused by an empty script
    // still shows up in Requests().
    requests_.push_back(request);
    if (script_.empty()) return std::nullopt;
    auto answer = std::move(script_.front());
    script_.pop_front();
    return answer;
}

}  // namespace overta::platform
