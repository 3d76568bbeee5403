/*
 * Converts one controller's state file to and from JSON. EncodeStateFile writes every key with the
 * current format number. ParseStateFile accepts only an object with that integer format and a
 * controller member, and supplies defaults for missing flags.
 */
#include "sim/service/StateFile.h"

namespace overta::service {
namespace {

constexpr const char* kKeyFormat = "format";
constexpr const char* kKeyProfile = "profile";
constexpr const char* kKeyPlugged = "plugged";
constexpr const char* kKeyRemoved = "removed";
constexpr const char* kKeyController = "controller";

// A boolean member that may be missing; nullopt when present with another type.
std::optional<bool> OptionalFlag(const nlohmann::json& j, const char* key, bool missing) {
    // A missing key yields the caller's default (true for plugged, false for removed); a
    // non-boolean value yields nullopt, which makes ParseStateFile reject the file.
    const auto it = j.find(key);
    if (it == j.end()) return missing;
    if (!it->is_boolean()) return std::nullopt;
    return it->get<bool>();
}

}  // namespace

nlohmann::json EncodeStateFile(const ControllerStateFile& file) {
    nlohmann::json j;
    j[kKeyFormat] = kStateFormat;
    j[kKeyProfile] = file.profile;
    j[kKeyPlugged] = file.plugged;
    j[kKeyRemoved] = file.removed;
    j[kKeyController] = file.controller;
    return j;
}

std::optional<ControllerStateFile> ParseStateFile(std::string_view text) {
    // With allow_exceptions false, malformed text gives a discarded value instead of throwing,
    // which the next line checks.
    const nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
    if (j.is_discarded() || !j.is_object()) return std::nullopt;
    const auto format = j.find(kKeyFormat);
    if (format == j.end() || !format->is_number_integer() || *format != kStateFormat) return std::nullopt;
    const auto controller = j.find(kKeyController);
    if (controller == j.end()) return std::nullopt;
    const auto plugged = OptionalFlag(j, kKeyPlugged, true);
    const auto removed = OptionalFlag(j, kKeyRemoved, false);
    if (!plugged || !removed) return std::nullopt;
    ControllerStateFile file;
    // A missing profile becomes null rather than rejecting the file.
    file.profile = j.value(kKeyProfile, nlohmann::json());
    file.controller = *controller;
    file.plugged = *plugged;
    file.removed = *removed;
    return file;
}

}  // namespace overta::service
