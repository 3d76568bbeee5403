// The disclaimer's acceptance record: "oVertaWorks.ini" in the user's
// configuration folder ($XDG_CONFIG_HOME, else ~/.config), section
// "oVertaWorks", key "Declaration and Disclaimer", value "Accept" or "Deny".
// Only the first 15 characters of the value are read, and only the exact
// value "Accept" counts: "accept", "Accept " or a recorded "Deny" show the
// window again at the next start.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "shared/IniReader.h"

namespace overta::workflow {

inline constexpr std::string_view kAcceptanceFileName = "oVertaWorks.ini";
inline constexpr std::string_view kAcceptanceSection = "oVertaWorks";
inline constexpr std::string_view kAcceptanceKey = "Declaration and Disclaimer";
inline constexpr std::string_view kAcceptValue = "Accept";
inline constexpr std::string_view kDenyValue = "Deny";
inline constexpr std::size_t kAcceptanceValueLength = 15;

// The record's path in `configFolder` (with its trailing '/').
std::string AcceptanceRecordPath(std::string_view configFolder);

// The record of the user running the tool, in their configuration folder;
// empty when they have none (the disclaimer then asks at every start).
std::string UserAcceptanceRecordPath();

// The recorded value, cut to its first 15 characters; empty when missing.
std::string ReadAcceptanceRecord(CIniReader& record);

// Writes `value` ("Accept" or "Deny"); nonzero on success.
int WriteAcceptanceRecord(CIniReader& record, std::string_view value);

// True when the recorded value lets start-up skip the window.
bool RecordSkipsDisclaimer(std::string_view recorded);

}  // namespace overta::workflow
