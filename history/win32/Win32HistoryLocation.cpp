#include "history/HistoryLocation.h"

#include <cstdlib>

#include "platform/win32/KnownFolders.h"

namespace overta::history {

// The user's local application data folder: per user and per machine (a
// station's runs belong to that station, not to a roaming profile).
HistoryLocation HistoryLocationFromEnvironment() {
    const std::string folder = platform::LocalAppDataFolder();
    return ParseHistorySetting(std::getenv("OVERTA_HISTORY"),
                               folder.empty() ? std::string() : folder + "overta\\history.sqlite");
}

}  // namespace overta::history
