/*
 * Builds simulated controller profiles, either from a built-in table or from JSON that overrides
 * one of the built-ins, and turns a profile back into JSON. A table row becomes a full profile
 * through FromBuiltin. ProfileFromJson starts from the base profile and replaces each key that is
 * present through Take, which range-checks numbers before nlohmann converts them. Panel and
 * firmware-identity sub-objects get their own readers and writers. LoadProfileFile adds file
 * reading and passes the file's folder on, so a relative frame file resolves next to the profile.
 */
#include "sim/SimProfile.h"

#include <filesystem>
#include <limits>
#include <stdexcept>
#include <type_traits>

#include <nlohmann/json.hpp>

#include "platform/WholeFile.h"

namespace overta::sim {

namespace {

// Character 20 onwards of the descriptive text names the family: the
// production profile reads those four characters.
constexpr const char* kDescriptivePrefix = "oVerta Touch Screen ";  // 20 characters

// One row of kBuiltins; FromBuiltin expands it, so adding a family means only adding a row.
struct Builtin {
    const char* name;
    int application;
    int loader;
    const char* loaderModel;
    std::uint16_t vendor;
    std::uint16_t product;
    int collections;
    const char* typeName;
    const char* model;
    const char* version;
    std::uint8_t kernel;
    bool afe;
    std::uint16_t parameterVersion;
    std::uint16_t parameterCrc;
    bool withFirmware;
};

// Loader model texts of 6810, 3410, 6820 and 8620 carry the "-8350" marker
// that identification uses to refine the shared loader codes 3 and 7.
constexpr Builtin kBuiltins[] = {
    {"6100", 4, 2, "PCAP6100 LOADER", 0x20AC, 0x0E01, 3, "PCAP", "PCAP6100", "1.05-AB", 1, false, 0, 0, true},
    {"6600", 5, 1, "LYRAS6600 LOADER", 0x20AC, 0x0E02, 2, "LYRAS", "LYRAS6600", "2.01", 1, false, 0, 0, true},
    {"6800", 6, 3, "P6800 LOADER", 0x20AC, 0x0F01, 4, "P6800", "P6800-1A00", "3.20", 2, false, 0, 0, true},
    {"3400", 8, 7, "P3400 LOADER", 0x04E7, 0x006E, 3, "P3400", "P3400-2B00", "1.30", 2, false, 0, 0, true},
    {"61fc", 4, 9, "PCAP61FC LOADER", 0x20AC, 0x0E01, 3, "PCAP", "PCAP61FC", "1.00", 1, false, 0, 0, false},
    {"6810", 10, 3, "P6810-8350 LOADER", 0x04E7, 0x006A, 6, "KV8350", "P6810-8350", "5.12", 12, true, 0x0103, 0x5A31, true},
    {"3410", 11, 7, "P3410-8350 LOADER", 0x04E7, 0x006C, 6, "KV8350", "P3410-8350", "5.20", 13, true, 0x0104, 0x61C2, true},
    {"6820", 12, 3, "P6820-8350 LOADER", 0x04E7, 0x006D, 6, "KV8350", "P6820-8350", "6.02", 12, true, 0x0201, 0x7713, true},
    {"3420", 13, 7, "P3420 LOADER", 0x04E7, 0x006F, 6, "KV8350", "P3420-8350", "6.10", 13, true, 0x0202, 0x1E94, true},
    {"8620", 18, 3, "P8620-8350 LOADER", 0x04E7, 0x006C, 6, "KV8350", "P8620-8350", "1.08", 13, true, 0x0100, 0x2B05, true},
    {"4500", 20, 21, "P4500-8350 LOADER", 0x04E7, 0x006D, 6, "KV8350", "P4500-8350", "1.02", 13, true, 0x0100, 0x3C76, true},
};

// Fields not in the row are derived: for "6810", number1 is 0x04E7006A (vendor in the high half),
// word2 is 0x0100 + 10 = 0x010A, and collections are 1 to 6.
SimProfile FromBuiltin(const Builtin& b) {
    SimProfile p;
    p.name = b.name;
    p.family = b.name;
    p.applicationTypeCode = b.application;
    p.loaderTypeCode = b.loader;
    p.loaderModelText = b.loaderModel;
    p.vendorId = b.vendor;
    p.productId = b.product;
    // Collection numbers start at 1, so a count of 3 gives {1, 2, 3}.
    for (int c = 1; c <= b.collections; ++c) p.collections.push_back(c);
    // The 20-character prefix puts the family name at character 20, e.g. "oVerta Touch Screen 6810
    // Controller".
    p.descriptiveText = std::string(kDescriptivePrefix) + b.name + " Controller";
    p.number1 = (std::uint32_t{b.vendor} << 16) | b.product;
    p.number2 = 0x0100;
    p.word1 = b.vendor;
    // An application code of 0 gives word2 0 rather than 0x0100.
    p.word2 = static_cast<std::uint16_t>(b.application == 0 ? 0 : 0x0100 + b.application);
    p.typeName = b.typeName;
    p.deviceString = std::string("Rev.") + b.name;
    p.interfaceInfo.fill(0);
    p.interfaceInfo[1] = 10;  // touch points
    p.interfaceInfo[10] = 1;  // USB
    p.iapMajor = 2;
    // The minor IAP version mirrors the loader type code, e.g. 7 for "3400".
    p.iapMinor = static_cast<std::uint8_t>(b.loader);
    p.factoryFirmware.typeCode = static_cast<std::uint8_t>(b.application);
    p.factoryFirmware.kernelVersion = b.kernel;
    p.factoryFirmware.model = b.model;
    p.factoryFirmware.version = b.version;
    p.factoryFirmware.parameterVersion = b.parameterVersion;
    p.factoryFirmware.parameterCrc = b.parameterCrc;
    // A row without firmware, such as "61fc", gets 0 code rows; the others get 96.
    p.factoryCodeRows = b.withFirmware ? 96 : 0;
    p.analogFrontEnd = b.afe;
    return p;
}

// nlohmann turns a float or an out-of-range number into an integer field
// with a plain cast (undefined for a value the field cannot hold, such as
// 1e25 for a 16-bit field), so every integer of a profile is checked first:
// a whole number within the field's range, in arrays element by element.
template <typename T>
void CheckNumbers(const nlohmann::json& value, const char* key) {
    if constexpr (std::is_integral_v<T> && !std::is_same_v<T, bool>) {
        bool fits = false;
        if (value.is_number_unsigned()) {
            // An unsigned JSON value only has to be no greater than the field's maximum; 70000
            // fails for a 16-bit field.
            fits = value.get<std::uint64_t>() <= static_cast<std::uint64_t>(std::numeric_limits<T>::max());
        } else if (value.is_number_integer()) {
            const auto v = value.get<std::int64_t>();
            // A negative value fits only a signed field at or above its minimum, so -1 fails for
            // any unsigned field and -200 passes for int16_t.
            fits = v < 0 ? std::is_signed_v<T> && v >= static_cast<std::int64_t>(std::numeric_limits<T>::min())
                         : static_cast<std::uint64_t>(v) <= static_cast<std::uint64_t>(std::numeric_limits<T>::max());
        } else {
            // Floats fail here even when whole, such as 3.0. Strings and other non-numbers pass,
            // and get_to then throws a JSON type error.
            fits = !value.is_number_float();  // another type: get_to refuses it itself
        }
        if (!fits) throw std::invalid_argument(std::string(key) + ": a whole number its field can hold");
    } else if constexpr (requires { typename T::value_type; } && !std::is_same_v<T, std::string>) {
        if (value.is_array())
            for (const auto& element : value) CheckNumbers<typename T::value_type>(element, key);
    }
}

template <typename T>
void Take(const nlohmann::json& j, const char* key, T& field) {
    // A missing key keeps the base profile's value.
    if (!j.contains(key)) return;
    CheckNumbers<T>(j.at(key), key);
    j.at(key).get_to(field);
}

nlohmann::json IdentityToJson(const FirmwareIdentity& id) {
    return {{"typeCode", id.typeCode},         {"kernelVersion", id.kernelVersion},
            {"firmwareCrc", id.firmwareCrc},   {"parameterCrc", id.parameterCrc},
            {"parameterVersion", id.parameterVersion}, {"model", id.model},
            {"version", id.version}};
}

void IdentityFromJson(const nlohmann::json& j, FirmwareIdentity& id) {
    Take(j, "typeCode", id.typeCode);
    Take(j, "kernelVersion", id.kernelVersion);
    Take(j, "firmwareCrc", id.firmwareCrc);
    Take(j, "parameterCrc", id.parameterCrc);
    Take(j, "parameterVersion", id.parameterVersion);
    Take(j, "model", id.model);
    Take(j, "version", id.version);
}

nlohmann::json PanelToJson(const PanelProfile& panel) {
    nlohmann::json outliers = nlohmann::json::array();
    for (const auto& o : panel.outliers) outliers.push_back({{"tx", o.tx}, {"rx", o.rx}, {"delta", o.delta}});
    // frames are not written, only frameFile, so reloading reads the frame file again.
    return {{"rxChips", panel.rxChips},   {"txChips", panel.txChips},
            {"rxRanges", panel.rxRanges}, {"txRanges", panel.txRanges},
            {"frequencyCount", panel.frequencyCount}, {"baseline", panel.baseline},
            {"chipSensitivity", panel.chipSensitivity},
            {"outliers", outliers}, {"frameFile", panel.frameFile}};
}

void PanelFromJson(const nlohmann::json& j, PanelProfile& panel, const std::string& folder) {
    Take(j, "rxChips", panel.rxChips);
    Take(j, "txChips", panel.txChips);
    Take(j, "rxRanges", panel.rxRanges);
    Take(j, "txRanges", panel.txRanges);
    Take(j, "frequencyCount", panel.frequencyCount);
    Take(j, "baseline", panel.baseline);
    Take(j, "chipSensitivity", panel.chipSensitivity);
    if (j.contains("outliers")) {
        // A listed "outliers" array replaces the base outliers rather than adding to them. Any tx,
        // rx or delta it omits stays 0.
        panel.outliers.clear();
        for (const auto& o : j.at("outliers")) {
            PanelProfile::Outlier outlier;
            Take(o, "tx", outlier.tx);
            Take(o, "rx", outlier.rx);
            Take(o, "delta", outlier.delta);
            panel.outliers.push_back(outlier);
        }
    }
    // Checked after every override is taken, so the merged values are tested, including unchanged
    // base values, and the frame file is not read for a panel that fails.
    if (panel.rxChips > 4 || panel.txChips > 3 || panel.frequencyCount > 20)
        throw std::invalid_argument("panel: at most 4 Rx chips, 3 Tx chips and 20 frequencies");
    if (j.contains("frameFile")) {
        std::filesystem::path file = j.at("frameFile").get<std::string>();
        // An empty frameFile drops both the path and the frames it held, so raw readings come from
        // the model again.
        if (file.empty()) {
            panel.frameFile.clear();
            panel.frames.clear();
        } else {
            // Kept absolute: a saved profile is reloaded from another folder.
            if (file.is_relative()) file = std::filesystem::absolute(std::filesystem::path(folder) / file);
            panel.frameFile = file.lexically_normal().string();
            // Errors from reading the frame file propagate out of ProfileFromJson unchanged.
            panel.frames = ReadFrameFile(panel.frameFile);
        }
    }
}

}  // namespace

// Names come out in table order, e.g. "6100" first.
std::vector<std::string> ProfileNames() {
    std::vector<std::string> names;
    for (const auto& b : kBuiltins) names.emplace_back(b.name);
    return names;
}

SimProfile ProfileByName(std::string_view name) {
    // Exact match only: "6810" finds the row, and "6810 " or "P6810" throws.
    for (const auto& b : kBuiltins)
        if (name == b.name) return FromBuiltin(b);
    throw std::invalid_argument("unknown controller profile: " + std::string(name));
}

SimProfile ProfileFromJson(const nlohmann::json& j, const std::string& folder) {
    try {
        // The base is "base" if given, else "family", else "6810". A present key that is not a
        // string makes value() throw a JSON error, which is reported as malformed.
        SimProfile p = ProfileByName(j.value("base", std::string(j.value("family", std::string("6810")))));
        Take(j, "name", p.name);
        Take(j, "family", p.family);
        Take(j, "applicationTypeCode", p.applicationTypeCode);
        Take(j, "loaderTypeCode", p.loaderTypeCode);
        Take(j, "loaderModelText", p.loaderModelText);
        Take(j, "vendorId", p.vendorId);
        Take(j, "productId", p.productId);
        Take(j, "collections", p.collections);
        Take(j, "known", p.known);
        Take(j, "descriptiveText", p.descriptiveText);
        Take(j, "number1", p.number1);
        Take(j, "number2", p.number2);
        Take(j, "word1", p.word1);
        Take(j, "word2", p.word2);
        Take(j, "typeName", p.typeName);
        Take(j, "deviceString", p.deviceString);
        Take(j, "interfaceInfo", p.interfaceInfo);
        Take(j, "iapMajor", p.iapMajor);
        Take(j, "iapMinor", p.iapMinor);
        Take(j, "iapSupport", p.iapSupport);
        Take(j, "lockKey", p.lockKey);
        Take(j, "absentMs", p.absentMs);
        if (j.contains("factoryFirmware")) IdentityFromJson(j.at("factoryFirmware"), p.factoryFirmware);
        Take(j, "factoryCodeRows", p.factoryCodeRows);
        Take(j, "analogFrontEnd", p.analogFrontEnd);
        if (j.contains("panel")) PanelFromJson(j.at("panel"), p.panel, folder);
        // Zero rows means no factory firmware. A single row is refused because two rows hold the
        // identity.
        if (p.factoryCodeRows == 1 || p.factoryCodeRows > 65536)
            throw std::invalid_argument("factoryCodeRows: 0, or 2..65536 (two of them hold the identity)");
        return p;
    } catch (const nlohmann::json::exception& e) {
        throw std::invalid_argument(std::string("malformed controller profile: ") + e.what());
    }
}

nlohmann::json ProfileToJson(const SimProfile& p) {
    // "base" is written as the family. Since every field follows as an override, reloading starts
    // from that built-in and restores each saved value.
    return {{"base", p.family},
            {"name", p.name},
            {"family", p.family},
            {"applicationTypeCode", p.applicationTypeCode},
            {"loaderTypeCode", p.loaderTypeCode},
            {"loaderModelText", p.loaderModelText},
            {"vendorId", p.vendorId},
            {"productId", p.productId},
            {"collections", p.collections},
            {"known", p.known},
            {"descriptiveText", p.descriptiveText},
            {"number1", p.number1},
            {"number2", p.number2},
            {"word1", p.word1},
            {"word2", p.word2},
            {"typeName", p.typeName},
            {"deviceString", p.deviceString},
            {"interfaceInfo", p.interfaceInfo},
            {"iapMajor", p.iapMajor},
            {"iapMinor", p.iapMinor},
            {"iapSupport", p.iapSupport},
            {"lockKey", p.lockKey},
            {"absentMs", p.absentMs},
            {"factoryFirmware", IdentityToJson(p.factoryFirmware)},
            {"factoryCodeRows", p.factoryCodeRows},
            {"analogFrontEnd", p.analogFrontEnd},
            {"panel", PanelToJson(p.panel)}};
}

SimProfile LoadProfileFile(const std::string& path) {
    // An unreadable file gives runtime_error, while bad JSON gives invalid_argument naming the
    // path, matching ProfileFromJson's own malformed error.
    const platform::FileRead read = platform::ReadFile(path);
    if (!read.Ok()) throw std::runtime_error("cannot read controller profile " + path + ": " + read.Reason());
    nlohmann::json j;
    try {
        j = nlohmann::json::parse(read.bytes);
    } catch (const nlohmann::json::exception& e) {
        throw std::invalid_argument("malformed controller profile " + path + ": " + e.what());
    }
    // A bare file name has an empty parent path, so its relative frame file resolves against the
    // working directory.
    return ProfileFromJson(j, std::filesystem::path(path).parent_path().string());
}

}  // namespace overta::sim
