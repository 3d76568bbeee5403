/*
 * Fills UpdateSettings from an INI reader by walking the key table over each named section and
 * converting each non-empty value by its field's type. It then stores loader defaults for the keys
 * that no section gave, and it also builds the settings path and reads the separate declaration
 * flag.
 */
#include "updater/app/SettingsLoader.h"

#include <list>
#include <set>
#include <span>
#include <string_view>
#include <type_traits>
#include <variant>

#include "updater/app/NumericSetting.h"
#include "updater/app/SettingsKeys.h"

namespace overta {

namespace {

// Text goes verbatim into a string field. A byte field takes the low 8 bits of the truncated
// value, so "300" stores 44, and any other field gets the saturated 32-bit value.
void StoreValue(UpdateSettings& settings, const SettingField& field, const std::string& text) {
    std::visit(
        [&](auto member) {
            using Value = std::remove_reference_t<decltype(settings.*member)>;
            if constexpr (std::is_same_v<Value, std::string>) {
                settings.*member = text;
            } else if constexpr (std::is_same_v<Value, std::uint8_t>) {
                settings.*member = ByteSettingValue(text);
            } else {
                settings.*member = Int32SettingValue(text);
            }
        },
        field);
}

// A default aimed at a string field is ignored; for a byte field it is narrowed modulo 256.
void StoreDefault(UpdateSettings& settings, const SettingField& field, std::int32_t value) {
    std::visit(
        [&](auto member) {
            using Value = std::remove_reference_t<decltype(settings.*member)>;
            if constexpr (std::is_same_v<Value, std::uint8_t>) {
                settings.*member = static_cast<std::uint8_t>(value);
            } else if constexpr (std::is_same_v<Value, std::int32_t>) {
                settings.*member = value;
            }
        },
        field);
}

}  // namespace

// Only '/' counts as a separator: "app" gives "app/oVertaUpdate.ini", "app/" keeps its single
// slash, and an empty folder gives the bare file name.
std::string SettingsFilePath(const std::string& programFolder) {
    std::string path = programFolder;
    if (!path.empty() && path.back() != '/') {
        path += '/';
    }
    return path + kSettingsFileName;
}

bool LoadSettings(CIniReader& reader, UpdateSettings& settings) {
    // A copy: the reader's list belongs to the reader.
    const std::list<std::string> sections = *reader.ListSectionNames();
    if (sections.empty()) {
        return false;
    }

    const std::span<const SettingKey> keys = LoadedSettingKeys();
    std::set<std::string_view> given;
    for (const std::string& section : sections) {
        if (section.empty()) {
            continue;
        }
        for (const SettingKey& key : keys) {
            const std::string text = reader.ReadValue(std::string(key.key), section);
            // An empty value counts as absent, so "Key=" in a later section neither overrides an
            // earlier value nor marks the key as given.
            if (!text.empty()) {
                StoreValue(settings, key.field, text);
                given.insert(key.key);
            }
        }
    }
    for (const SettingKey& key : keys) {
        if (key.loaderDefault && !given.contains(key.key)) {
            StoreDefault(settings, key.field, *key.loaderDefault);
        }
    }
    return true;
}

// Always returns true, whether or not the file or key exists.
bool LoadDeclarationFlag(const std::string& settingsPath, std::int32_t& declarationFlag) {
    CIniReader reader(settingsPath);
    const std::string text = reader.ReadValue("ShowDeclaration", kSettingsSection);
    if (!text.empty()) {
        declarationFlag = Int32SettingValue(text);
    }
    return true;
}

}  // namespace overta
