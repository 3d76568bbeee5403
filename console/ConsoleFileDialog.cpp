/*
 * Prints the filter pairs, then reads one line as the chosen path, but only when the input is a
 * terminal.
 */
#include "console/ConsoleFileDialog.h"

namespace overta::console {

ConsoleFileDialog::ConsoleFileDialog(TerminalInput& in, std::FILE* out) : in_(in), out_(out) {}

std::optional<std::string> ConsoleFileDialog::OpenFile(const platform::FileDialogRequest& request) {
    std::fputs("[Open] ", out_);
    const auto pairs = platform::FilterPairs(request.filter);
    for (std::size_t i = 0; i < pairs.size(); ++i)
        std::fprintf(out_, "%s%s (%s)", i ? ", " : "", pairs[i].first.c_str(), pairs[i].second.c_str());
    std::fputs("\n", out_);
    if (!in_.IsTerminal()) {
        std::fputs("[Open] no terminal to choose a file on: cancelled\n", out_);
        std::fflush(out_);
        return std::nullopt;
    }
    std::fprintf(out_, "Image file [%s]: ", request.initialName.c_str());
    std::fflush(out_);
    // End of input reads as an empty line and so cancels.
    std::string path = in_.ReadLine().value_or("");
    while (!path.empty() && (path.back() == '\r' || path.back() == ' ')) path.pop_back();
    if (path.empty()) return std::nullopt;
    return path;
}

}  // namespace overta::console
