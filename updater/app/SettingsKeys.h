// The keys of the settings section, in the order the settings loader reads
// them, each bound to its UpdateSettings field and, where it has one, to the
// value the loader stores when the key is absent or empty.
//
// ShowDeclaration is deliberately not in this table: the loader never reads
// it (only the start-up's declaration flag read does).
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>

#include "updater/app/UpdateSettings.h"

namespace overta {

using SettingField = std::variant<std::int32_t UpdateSettings::*,
                                  std::uint8_t UpdateSettings::*,
                                  std::string UpdateSettings::*>;

struct SettingKey {
    std::string_view key;
    SettingField field;
    // Stored when the key reads empty; without one the field is left as it is.
    std::optional<std::int32_t> loaderDefault;
};

// Every key the loader reads (all keys of the section but ShowDeclaration).
std::span<const SettingKey> LoadedSettingKeys();

}  // namespace overta
