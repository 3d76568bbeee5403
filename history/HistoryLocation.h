// Where the history lives, from OVERTA_HISTORY:
//   unset or empty        the station's file, $XDG_STATE_HOME/overta/history.sqlite
//                         ($HOME/.local/state/... without XDG_STATE_HOME); on
//                         Windows %LOCALAPPDATA%\overta\history.sqlite
//   sqlite:/path          that file instead
//   postgresql://... or postgres://...
//                         the line's server as well; the station's file (default
//                         place) keeps every record and the outbox
#pragma once

#include <string>

namespace overta::history {

struct HistoryLocation {
    std::string sqlitePath;  // empty: no home folder to keep it in
    std::string serverUrl;   // empty: station only
    std::string error;       // an OVERTA_HISTORY this cannot read
};

// The POSIX rule, from the variables' values (nullptr: unset).
HistoryLocation ParseHistoryLocation(const char* setting, const char* xdgStateHome, const char* home);
// The setting with the system's default file (empty: none).
HistoryLocation ParseHistorySetting(const char* setting, const std::string& defaultFile);
// With the process's environment and the system's folders
// (history/posix/, history/win32/).
HistoryLocation HistoryLocationFromEnvironment();

bool IsServerUrl(const std::string& text);

// A server URL as it may be shown (messages, logs): a password, in the
// user part (user:password@) or as ?password=, becomes "***". Works on the
// text alone, so a URL too malformed to connect with is masked as well.
std::string MaskedUrl(const std::string& url);
// The URL carries a password of its own.
bool UrlHasPassword(const std::string& url);

}  // namespace overta::history
