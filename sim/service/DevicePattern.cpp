/*
 * Turns a devcon-style pattern into a bare device ID and tests case-insensitively whether a device
 * path contains that ID.
 */
#include "sim/service/DevicePattern.h"

#include <algorithm>
#include <cctype>

namespace overta::service {
namespace {

// Blanks and tabs are stripped along with quotes and stars.
bool IsPatternMark(char c) { return c == '"' || c == '*' || c == ' ' || c == '\t'; }

// The cast to unsigned char keeps std::tolower away from negative char values, which are undefined
// behaviour for it.
char Lower(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }

}  // namespace

std::optional<std::string> DeviceIdOfPattern(std::string_view pattern) {
    while (!pattern.empty() && IsPatternMark(pattern.front())) pattern.remove_prefix(1);
    while (!pattern.empty() && IsPatternMark(pattern.back())) pattern.remove_suffix(1);
    if (pattern.empty()) return std::nullopt;
    return std::string(pattern);
}

bool PathContainsId(std::string_view path, std::string_view id) {
    // An empty ID would be found in every path, so it matches nothing.
    if (id.empty()) return false;
    auto it = std::search(path.begin(), path.end(), id.begin(), id.end(),
                          [](char a, char b) { return Lower(a) == Lower(b); });
    return it != path.end();
}

}  // namespace overta::service
