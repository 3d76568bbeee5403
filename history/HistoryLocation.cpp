/*
 * Works out where the run history is kept from OVERTA_HISTORY and the home variables, and masks
 * passwords in server URLs before they are shown. An explicit sqlite: file replaces the default
 * file. A postgresql URL keeps the default file and adds the server. MaskedUrl changes only the
 * text, first in the user part of the authority and then in the query settings.
 */
#include "history/HistoryLocation.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

namespace overta::history {

namespace {

// rfind starting at position 0 can match only at the very start, so this tests for a prefix.
bool StartsWith(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

std::string DefaultPath(const char* xdgStateHome, const char* home) {
    // The XDG rule: a relative XDG_STATE_HOME is invalid and ignored.
    if (xdgStateHome != nullptr && xdgStateHome[0] == '/') return std::string(xdgStateHome) + "/overta/history.sqlite";
    // A relative HOME is passed over as well, and then there is no default file.
    if (home != nullptr && home[0] == '/') return std::string(home) + "/.local/state/overta/history.sqlite";
    return {};
}

}  // namespace

bool IsServerUrl(const std::string& text) {
    return StartsWith(text, "postgresql://") || StartsWith(text, "postgres://");
}

HistoryLocation ParseHistoryLocation(const char* setting, const char* xdgStateHome, const char* home) {
    return ParseHistorySetting(setting, DefaultPath(xdgStateHome, home));
}

HistoryLocation ParseHistorySetting(const char* setting, const std::string& defaultFile) {
    HistoryLocation location;
    const std::string value = setting != nullptr ? setting : "";
    if (StartsWith(value, "sqlite:")) {
        // 7 is the length of "sqlite:", so "sqlite:/tmp/h.sqlite" gives "/tmp/h.sqlite".
        location.sqlitePath = value.substr(7);
        if (location.sqlitePath.empty()) location.error = "OVERTA_HISTORY=sqlite: names no file";
        return location;
    }
    // A server URL also gets the default file, which keeps the station's own records.
    location.sqlitePath = defaultFile;
    if (IsServerUrl(value)) {
        location.serverUrl = value;
    } else if (!value.empty()) {
        location.error = "OVERTA_HISTORY is neither sqlite:/path nor a postgresql:// URL";
    }
    return location;
}

namespace {

// %XX escapes decoded, as the server's client decodes a setting's name.
std::string Unescaped(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Only a '%' followed by two hex digits is decoded, so "%70assword" becomes "password";
        // any other '%' is kept as it is.
        if (text[i] == '%' && i + 2 < text.size() && std::isxdigit(static_cast<unsigned char>(text[i + 1])) &&
            std::isxdigit(static_cast<unsigned char>(text[i + 2]))) {
            out += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

}  // namespace

std::string MaskedUrl(const std::string& url) {
    constexpr const char* kMask = "***";
    std::string out = url;
    const auto scheme = out.find("://");
    if (scheme == std::string::npos) return out;
    const std::size_t authority = scheme + 3;
    const std::size_t authorityEnd = std::min(out.find_first_of("/?#", authority), out.size());
    // The user part ends at the last '@' of the authority (a password may hold
    // an unescaped '@'; a host cannot).
    const auto at = out.rfind('@', authorityEnd == 0 ? 0 : authorityEnd - 1);
    if (at != std::string::npos && at >= authority) {
        const auto colon = out.find(':', authority);
        if (colon < at && at > colon + 1) out.replace(colon + 1, at - colon - 1, kMask);
    }
    const auto query = out.find('?');
    if (query == std::string::npos) return out;
    std::string masked = out.substr(0, query + 1);
    std::size_t start = query + 1;
    while (start <= out.size()) {
        const std::size_t end = std::min(out.find('&', start), out.size());
        const std::string setting = out.substr(start, end - start);
        const auto equals = setting.find('=');
        // A setting named password (escaped or not) with a non-empty value keeps its name and gets
        // "***" as its value; "password=" with no value is kept as it is.
        if (equals != std::string::npos && equals + 1 < setting.size() &&
            Unescaped(setting.substr(0, equals)) == "password")
            masked += setting.substr(0, equals + 1) + kMask;
        else
            masked += setting;
        if (end == out.size()) break;
        masked += '&';
        start = end + 1;
    }
    return masked;
}

// True only when masking changed something, so an empty password counts as none.
bool UrlHasPassword(const std::string& url) { return MaskedUrl(url) != url; }


}  // namespace overta::history
