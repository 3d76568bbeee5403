// What one simulated controller is: its family, type codes, USB ids, HID
// collections, identity texts and the firmware it leaves the factory with.
//
// One named profile exists per family of the type-code table, plus the type-9
// loader ("61fc"). A profile file (JSON) names a base profile and overrides
// any field, so a test or an ovsim user writes only what differs:
//   { "base": "6810", "name": "line3", "known": false,
//     "lockKey": "K3Y", "absentMs": 800,
//     "factoryFirmware": { "model": "P6810-8350-X", "version": "2.10" },
//     "panel": { "frameFile": "frames.txt" } }
// Field names in the file are the member names below; ProfileToJson writes
// every field, so a saved profile reloads to the same controller.
//
// panel.frameFile names a frame file (FrameFile.h) whose values replace the
// panel model's raw readings; a relative name is taken from the profile
// file's folder. The file is read when the profile is built (a missing or
// malformed file refuses the profile) and again whenever a saved profile is
// reloaded, so the path, not the values, is what a profile keeps.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "sim/FirmwareConvention.h"
#include "sim/FrameFile.h"

namespace overta::sim {

constexpr std::size_t kInterfaceInfoSize = 16;

// The sensing panel behind an analog front end: the geometry the parameter
// block describes and what the raw readings look like.
struct PanelProfile {
    std::uint8_t rxChips = 2;                       // at most 4
    std::uint8_t txChips = 1;                       // at most 3
    std::array<std::array<std::uint8_t, 2>, 4> rxRanges{{{0, 19}, {0, 19}, {0, 0}, {0, 0}}};
    std::array<std::array<std::uint8_t, 2>, 3> txRanges{{{0, 29}, {0, 0}, {0, 0}}};
    std::uint8_t frequencyCount = 3;                // at most 20
    std::int16_t baseline = 1200;                   // raw value of an untouched point
    // Front-end sensitivity of each Rx chip, per mille of nominal. Chips of one
    // panel differ, so one gain code for all leaves a step between neighbours
    // until calibration tunes each chip; 0 is a chip that delivers no signal.
    std::array<std::uint16_t, 4> chipSensitivity{1000, 1040, 970, 1025};
    // A few points (tx, rx, extra) whose reading is off its neighbours.
    struct Outlier {
        std::uint8_t tx = 0;
        std::uint8_t rx = 0;
        std::int16_t delta = 0;
        bool operator==(const Outlier&) const = default;
    };
    std::vector<Outlier> outliers{{3, 5, 240}, {11, 17, -200}, {20, 30, 180}};
    // With a frame file the raw readings are its values instead of the model.
    std::string frameFile;  // absolute once read; empty: the model above
    FrameSet frames;        // what frameFile held

    bool operator==(const PanelProfile&) const = default;
};

struct SimProfile {
    std::string name;                 // profile name, also the default instance name
    std::string family;               // "6810", "3400", ...
    int applicationTypeCode = 0;      // reported by the factory firmware
    int loaderTypeCode = 0;           // reported in loader mode
    std::string loaderModelText;      // GetDevModelName in loader mode
    std::uint16_t vendorId = 0;
    std::uint16_t productId = 0;
    std::vector<int> collections;     // HID top-level collections, each its own path
    bool known = true;                // listed by the known-device enumeration
    std::string descriptiveText;      // passed with every enumerated path
    std::uint32_t number1 = 0;
    std::uint32_t number2 = 0;
    std::uint16_t word1 = 0;
    std::uint16_t word2 = 0;
    std::string typeName;             // GetDevTypeName in application mode
    std::string deviceString;         // GetDevString(8)
    std::array<std::uint8_t, kInterfaceInfoSize> interfaceInfo{};
    std::uint8_t iapMajor = 1;
    std::uint8_t iapMinor = 0;
    bool iapSupport = true;
    std::string lockKey;              // empty: invalidation needs no key
    std::uint64_t absentMs = 1500;    // time off the bus after a reset
    FirmwareIdentity factoryFirmware; // identity rows of the factory flash
    std::uint32_t factoryCodeRows = 96;  // code rows of the factory flash, identity rows included
    bool analogFrontEnd = false;      // has parameter sections and KV8350 operations
    PanelProfile panel;

    bool operator==(const SimProfile&) const = default;
};

// Names of the built-in profiles, in type-code table order.
std::vector<std::string> ProfileNames();
// Throws std::invalid_argument for an unknown name.
SimProfile ProfileByName(std::string_view name);

// A profile from its JSON form: "base" (a built-in name) and any overrides.
// A relative frame file is looked up in `folder` (default: the working
// directory). Throws std::invalid_argument on an unknown base, a malformed
// field or frame file, std::runtime_error when the frame file is unreadable.
SimProfile ProfileFromJson(const nlohmann::json& json, const std::string& folder = {});
nlohmann::json ProfileToJson(const SimProfile& profile);
// Reads a profile file; throws std::runtime_error when it cannot be read.
SimProfile LoadProfileFile(const std::string& path);

}  // namespace overta::sim
