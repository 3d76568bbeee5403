// One controller's file in ovsim's state folder (StateStore keeps it):
//   { "format": 1,
//     "profile": { ...the controller's profile, for a reader... },
//     "plugged": true|false, "removed": true|false,
//     "controller": { ...SimController::SaveState()... } }
// "plugged" and "removed" may be missing (true and false then); a present one
// that is not a boolean, a missing or wrong "format", a missing "controller"
// or text that is not a JSON object make the file not one of ours. Reading
// never throws: the file may have been damaged or written by anything.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace overta::service {

inline constexpr int kStateFormat = 1;

struct ControllerStateFile {
    nlohmann::json profile;     // what the file says the controller is (not read back)
    nlohmann::json controller;  // for SimController::LoadState
    bool plugged = true;
    bool removed = false;
};

// The file's JSON (the saver writes its text).
nlohmann::json EncodeStateFile(const ControllerStateFile& file);
// nullopt when the text is not a state file of this ovsim.
std::optional<ControllerStateFile> ParseStateFile(std::string_view text);

}  // namespace overta::service
