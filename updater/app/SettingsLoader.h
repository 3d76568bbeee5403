// Reading UpdateSettings and the declaration flag from the settings file.
//
// LoadSettings reads every section of the file the same way, whatever its
// name, in file order: a key that holds a value in a later section overrides
// the value from an earlier one. With the usual single section
// FW_UPDATE_PARAM this is a plain read of that section.
//
// Loader defaults (Run8350HWCal, CalIndex, the calibration tolerances, the
// uniformity values, ...) are stored for a key that no section gives a value
// — absent or empty everywhere. They are applied once, after all sections,
// and not per section: applying them per section would let any later section
// that lacks the key (another tool's section, say) silently throw away the
// value the settings section gave. A key without a loader default that reads
// empty leaves its field as it was.
#pragma once

#include <cstdint>
#include <string>

#include "shared/IniReader.h"
#include "updater/app/UpdateSettings.h"

namespace overta {

// The settings file in the program's folder (with or without a trailing '/').
std::string SettingsFilePath(const std::string& programFolder);

// Fills `settings` from every section of the reader's file. False, with
// `settings` untouched, when the file holds no section (missing, unreadable
// or empty file).
bool LoadSettings(CIniReader& reader, UpdateSettings& settings);

// Reads ShowDeclaration from FW_UPDATE_PARAM of the file at `settingsPath`
// into `declarationFlag` when the key holds a value; a missing file or key
// leaves the flag as it is. True when the read ran.
bool LoadDeclarationFlag(const std::string& settingsPath, std::int32_t& declarationFlag);

}  // namespace overta
