/*
 * Holds the fixed table that binds each settings key name to a pointer to its UpdateSettings
 * member and to an optional loader default, and hands it out as a read-only span. The loader walks
 * this span once per section to read values and once more to apply defaults, so this table alone
 * decides which keys are read and how each is converted. The type of the member pointer picks the
 * conversion: a std::string member takes the text as it is, a std::uint8_t member takes the byte
 * value, and any other takes the 32-bit value.
 */
#include "updater/app/SettingsKeys.h"

#include <array>

namespace overta {

namespace {

// The count in the type must equal the number of entries: more fail to compile, and fewer would
// leave default-built entries at the end that the loader would also walk. Only the entries from
// Run8350HWCal onward carry loader defaults. These match the struct's built-in values except
// Kv8350UniformityThreshold, whose 15 differs from the struct's 0, so a file lacking that key
// stores 15. A default overwrites whatever the field held before loading, while nullopt leaves the
// field untouched. Each key names a distinct member, so entry order changes only the read order,
// not the result.
const std::array<SettingKey, 70> kLoadedKeys{{
    {"CaseName", &UpdateSettings::CaseName, std::nullopt},
    {"CheckReg", &UpdateSettings::CheckReg, std::nullopt},
    {"Reg", &UpdateSettings::Reg, std::nullopt},
    {"AlwaysOnTop", &UpdateSettings::AlwaysOnTop, std::nullopt},
    {"SupportPnP", &UpdateSettings::SupportPnP, std::nullopt},
    {"BackupBarcodeInfo", &UpdateSettings::BackupBarcodeInfo, std::nullopt},
    {"AutoRun", &UpdateSettings::AutoRun, std::nullopt},
    {"LoopTest", &UpdateSettings::LoopTest, std::nullopt},
    {"CheckModel", &UpdateSettings::CheckModel, std::nullopt},
    {"CheckVersion", &UpdateSettings::CheckVersion, std::nullopt},
    {"CheckCRC", &UpdateSettings::CheckCRC, std::nullopt},
    {"CheckBarcodeInfo", &UpdateSettings::CheckBarcodeInfo, std::nullopt},
    {"Model1", &UpdateSettings::Model1, std::nullopt},
    {"Model2", &UpdateSettings::Model2, std::nullopt},
    {"Model3", &UpdateSettings::Model3, std::nullopt},
    {"Version1", &UpdateSettings::Version1, std::nullopt},
    {"Version2", &UpdateSettings::Version2, std::nullopt},
    {"Version3", &UpdateSettings::Version3, std::nullopt},
    {"CRC1", &UpdateSettings::CRC1, std::nullopt},
    {"CRC2", &UpdateSettings::CRC2, std::nullopt},
    {"CRC3", &UpdateSettings::CRC3, std::nullopt},
    {"BarcodeInfo1", &UpdateSettings::BarcodeInfo1, std::nullopt},
    {"BarcodeInfo2", &UpdateSettings::BarcodeInfo2, std::nullopt},
    {"BarcodeInfo3", &UpdateSettings::BarcodeInfo3, std::nullopt},
    {"AutoRetry", &UpdateSettings::AutoRetry, std::nullopt},
    {"RetryCnt", &UpdateSettings::RetryCnt, std::nullopt},
    {"TargetFirmware1", &UpdateSettings::TargetFirmware1, std::nullopt},
    {"TargetFirmware2", &UpdateSettings::TargetFirmware2, std::nullopt},
    {"TargetFirmware3", &UpdateSettings::TargetFirmware3, std::nullopt},
    {"AutoExit", &UpdateSettings::AutoExit, std::nullopt},
    {"ForceUpdate", &UpdateSettings::ForceUpdate, std::nullopt},
    {"LunchXyDraw", &UpdateSettings::LunchXyDraw, std::nullopt},
    {"TargetModel1", &UpdateSettings::TargetModel1, std::nullopt},
    {"TargetModel2", &UpdateSettings::TargetModel2, std::nullopt},
    {"TargetModel3", &UpdateSettings::TargetModel3, std::nullopt},
    {"TargetVersion1", &UpdateSettings::TargetVersion1, std::nullopt},
    {"TargetVersion2", &UpdateSettings::TargetVersion2, std::nullopt},
    {"TargetVersion3", &UpdateSettings::TargetVersion3, std::nullopt},
    {"TargetCRC1", &UpdateSettings::TargetCRC1, std::nullopt},
    {"TargetCRC2", &UpdateSettings::TargetCRC2, std::nullopt},
    {"TargetCRC3", &UpdateSettings::TargetCRC3, std::nullopt},
    {"TargetParameterCRC1", &UpdateSettings::TargetParameterCRC1, std::nullopt},
    {"TargetParameterCRC2", &UpdateSettings::TargetParameterCRC2, std::nullopt},
    {"TargetParameterCRC3", &UpdateSettings::TargetParameterCRC3, std::nullopt},
    {"TargetParameterVersion1", &UpdateSettings::TargetParameterVersion1, std::nullopt},
    {"TargetParameterVersion2", &UpdateSettings::TargetParameterVersion2, std::nullopt},
    {"TargetParameterVersion3", &UpdateSettings::TargetParameterVersion3, std::nullopt},
    {"ResetAutoCalibration", &UpdateSettings::ResetAutoCalibration, std::nullopt},
    {"LockImagePath", &UpdateSettings::LockImagePath, std::nullopt},
    {"PreLoadImage", &UpdateSettings::PreLoadImage, std::nullopt},
    {"PreLoadImageName", &UpdateSettings::PreLoadImageName, std::nullopt},
    {"WT1UpgradeFromModel", &UpdateSettings::WT1UpgradeFromModel, std::nullopt},
    {"SecurityLockKey", &UpdateSettings::SecurityLockKey, std::nullopt},
    {"RunDACAfterUpdateDone", &UpdateSettings::RunDACAfterUpdateDone, std::nullopt},
    {"FWInfoConfirm", &UpdateSettings::FWInfoConfirm, std::nullopt},
    {"DisableWaitPnP", &UpdateSettings::DisableWaitPnP, std::nullopt},
    {"Run8350HWCal", &UpdateSettings::Run8350HWCal, 1},
    {"CalibrateMode", &UpdateSettings::CalibrateMode, 0},
    {"CalIndex", &UpdateSettings::CalIndex, 9200},
    {"CalTolerance1", &UpdateSettings::CalTolerance1, 200},
    {"CalTolerance2", &UpdateSettings::CalTolerance2, 40},
    {"CalTolerance3", &UpdateSettings::CalTolerance3, 3},
    {"Run8350ErrorCal", &UpdateSettings::Run8350ErrorCal, 0},
    {"Kv8350HWCal4Times", &UpdateSettings::Kv8350HWCal4Times, 0},
    {"Run8350Cali3", &UpdateSettings::Run8350Cali3, 0},
    {"Run8350Cali4", &UpdateSettings::Run8350Cali4, 0},
    {"Kv8350Cali4Mode", &UpdateSettings::Kv8350Cali4Mode, 0},
    {"Kv8350UniformityTable", &UpdateSettings::Kv8350UniformityTable, 0},
    {"Kv8350UniformityThreshold", &UpdateSettings::Kv8350UniformityThreshold, 15},
    {"Kv8350UniformityLog", &UpdateSettings::Kv8350UniformityLog, 0},
}};

}  // namespace

// Returns a view of the static table, whose keys are string literals, so the span and its
// string_views stay valid for the whole run and callers cannot change the entries.
std::span<const SettingKey> LoadedSettingKeys() {
    return kLoadedKeys;
}

}  // namespace overta
