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
        if (bar == start) break;  // "||" ends the filter
        parts.emplace_back(filter.substr(start, bar - start));
        start = bar + 1;
    }
    std::vector<std::pair<std::string, std::string>> pairs;
    for (std::size_t i = 0; i + 1 < parts.size(); i += 2) pairs.emplace_back(parts[i], parts[i + 1]);
    return pairs;
}

ConsoleFileDialog::ConsoleFileDialog(std::FILE* in, std::FILE* out, bool interactive)
    : in_(in), out_(out), interactive_(interactive) {}

std::optional<std::string> ConsoleFileDialog::OpenFile(const FileDialogRequest& request) {
    std::fputs("[Open] ", out_);
    const auto pairs = FilterPairs(request.filter);
    for (std::size_t i = 0; i < pairs.size(); ++i)
        std::fprintf(out_, "%s%s (%s)", i ? ", " : "", pairs[i].first.c_str(), pairs[i].second.c_str());
    std::fputs("\n", out_);
    if (!interactive_) {
        std::fputs("[Open] no terminal to choose a file on: cancelled\n", out_);
        std::fflush(out_);
        return std::nullopt;
    }
    std::fprintf(out_, "Image file [%s]: ", request.initialName.c_str());
    std::fflush(out_);
    std::string path;
    for (int c = std::fgetc(in_); c != EOF && c != '\n'; c = std::fgetc(in_)) path.push_back(static_cast<char>(c));
    while (!path.empty() && (path.back() == '\r' || path.back() == ' ')) path.pop_back();
    if (path.empty()) return std::nullopt;
    return path;
}

std::optional<std::string> ScriptedFileDialog::OpenFile(const FileDialogRequest& request) {
    requests_.push_back(request);
    if (script_.empty()) return std::nullopt;
    auto answer = std::move(script_.front());
    script_.pop_front();
    return answer;
}

}  // namespace overta::platform
