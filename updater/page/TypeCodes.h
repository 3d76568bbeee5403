// Controller type codes: which are application firmware, which are loaders,
// and the family suffix of the window title.
#pragma once

#include <cstdint>
#include <string_view>

namespace overta::page {

// Codes identified as running their application firmware.
constexpr bool IsApplicationCode(std::int32_t code) {
    switch (code) {
        case 4: case 5: case 6: case 8: case 10: case 11: case 12: case 13: case 18: case 20: return true;
        default: return false;
    }
}

// Codes that the loader reports on opening (before any refinement).
constexpr bool IsOpeningLoaderCode(std::int32_t code) {
    switch (code) {
        case 1: case 2: case 3: case 7: case 9: case 21: return true;
        default: return false;
    }
}

// Every loader code, refined ones included: a model check against a loader
// makes no sense.
constexpr bool IsLoaderCode(std::int32_t code) {
    switch (code) {
        case 1: case 2: case 3: case 7: case 14: case 15: case 16: case 17: case 19: case 21: return true;
        default: return false;
    }
}

// Codes with the analog front end whose parameter CRC and version are read.
constexpr bool IsAfeApplicationCode(std::int32_t code) { return code >= 10 && code <= 13; }

// Codes whose working mode is switched around the identity queries.
constexpr bool HasWorkingMode(std::int32_t code) { return IsAfeApplicationCode(code) || code == 18 || code == 20; }

// Codes whose controllers keep a barcode block.
constexpr bool HasBarcodeBlock(std::int32_t code) { return code == 6 || IsAfeApplicationCode(code); }

constexpr std::string_view FamilyTitleSuffix(std::int32_t code) {
    switch (code) {
        case 4: return " (KVC6100)";
        case 5: return " (KVC6600)";
        case 6: return " (KVC6800)";
        case 8: return " (KVC3400)";
        case 10: return " (KVC6810)";
        case 11: return " (KVC3410)";
        case 12: return " (KVC6820)";
        case 13: return " (KVC3420)";
        case 18: return " (KVC8620)";
        case 20: return " (KVC4500)";
        default: return "";
    }
}

}  // namespace overta::page
