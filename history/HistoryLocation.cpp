#include "history/HistoryLocation.h"

#include <cstdlib>

namespace overta::history {

namespace {

bool StartsWith(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

std::string DefaultPath(const char* xdgStateHome, const char* home) {
    // The XDG rule: a relative XDG_STATE_HOME is invalid and ignored.
    if (xdgStateHome != nullptr && xdgStateHome[0] == '/') return std::string(xdgStateHome) + "/overta/history.sqlite";
    if (home != nullptr && home[0] == '/') return std::string(home) + "/.local/state/overta/history.sqlite";
    return {};
}

}  // namespace

bool IsServerUrl(const std::string& text) {
    return StartsWith(text, "postgresql://") || StartsWith(text, "postgres://");
}

HistoryLocation ParseHistoryLocation(const char* setting, const char* xdgStateHome, const char* home) {
    HistoryLocation location;
    const std::string value = setting != nullptr ? setting : "";
    if (StartsWith(value, "sqlite:")) {
        location.sqlitePath = value.substr(7);
        if (location.sqlitePath.empty()) location.error = "OVERTA_HISTORY=sqlite: names no file";
        return location;
    }
    location.sqlitePath = DefaultPath(xdgStateHome, home);
    if (IsServerUrl(value)) {
        location.serverUrl = value;
    } else if (!value.empty()) {
        location.error = "OVERTA_HISTORY is neither sqlite:/path nor a postgresql:// URL";
    }
    return location;
}

HistoryLocation HistoryLocationFromEnvironment() {
    return ParseHistoryLocation(std::getenv("OVERTA_HISTORY"), std::getenv("XDG_STATE_HOME"), std::getenv("HOME"));
}

}  // namespace overta::history
