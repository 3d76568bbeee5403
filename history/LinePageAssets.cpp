/*
 * Maps a page file's name to the media type it is served as by comparing the name's ending, and
 * gives an empty type for any other ending.
 */
#include "history/LinePageAssets.h"

namespace overta::history {

std::string PageFileType(const std::string& name) {
    const auto endsWith = [&](std::string_view end) {
        return name.size() >= end.size() && name.compare(name.size() - end.size(), end.size(), end) == 0;
    };
    if (endsWith(".html")) return "text/html; charset=utf-8";
    if (endsWith(".js")) return "text/javascript; charset=utf-8";
    if (endsWith(".css")) return "text/css; charset=utf-8";
    if (endsWith(".svg")) return "image/svg+xml";
    return {};
}

}  // namespace overta::history
