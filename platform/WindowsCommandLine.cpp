#include "platform/WindowsCommandLine.h"

namespace overta::platform {

namespace {

bool NeedsQuotes(std::string_view word) {
    return word.empty() || word.find_first_of(" \t\n\v\"") != std::string_view::npos;
}

}  // namespace

std::string QuoteWindowsArgument(std::string_view word) {
    if (!NeedsQuotes(word)) return std::string(word);
    std::string quoted = "\"";
    std::size_t backslashes = 0;
    for (const char c : word) {
        if (c == '\\') {
            ++backslashes;
            continue;
        }
        // Backslashes before a quote are doubled and the quote escaped;
        // anywhere else they stand for themselves.
        quoted.append(c == '"' ? 2 * backslashes + 1 : backslashes, '\\');
        backslashes = 0;
        quoted.push_back(c);
    }
    // Before the closing quote they must not escape it.
    quoted.append(2 * backslashes, '\\');
    quoted.push_back('"');
    return quoted;
}

std::optional<std::string> WindowsCommandLine(std::string_view program, const std::vector<std::string>& words) {
    if (program.find('"') != std::string_view::npos || program.find('\0') != std::string_view::npos) {
        return std::nullopt;
    }
    std::string line = "\"" + std::string(program) + "\"";
    for (const std::string& word : words) {
        if (word.find('\0') != std::string::npos) return std::nullopt;
        line += ' ';
        line += QuoteWindowsArgument(word);
    }
    return line;
}

}  // namespace overta::platform
