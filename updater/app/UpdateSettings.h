// UpdateSettings: the settings of one update run, one field per key of the
// section FW_UPDATE_PARAM of oVertaUpdate.ini, each field named by its key.
//
// A default-constructed UpdateSettings holds the built-in values the update
// page starts from. The page start then applies, in this order: the
// command-line switches (ApplyUpdateSwitches), ApplyStartupOverrides, and,
// when neither -fu nor -dwp was given, ApplyProductionProfile;
// ApplyStartSettings below runs the last two in that order.
//
// Numbered settings (…1, …2, …3) are the three target sets, chosen by the
// page's target index. CalTolerance1..3 are not target sets: they are three
// different tolerances.
//
// Types: every integer key is a 32-bit signed integer, the two byte-wide keys
// (Kv8350UniformityThreshold, Kv8350UniformityLog) are 8-bit unsigned, texts
// are std::string.
//
// Kv8350HWCal4Times, Kv8350UniformityTable, Kv8350UniformityThreshold and
// Kv8350UniformityLog have no built-in value of their own (the page start or
// the settings loader sets them); they start at 0 here so that no field is
// ever indeterminate.
#pragma once

#include <cstdint>
#include <string>

namespace overta {

// Where the settings live: file name in the program's folder, and the section.
inline constexpr const char* kSettingsFileName = "oVertaUpdate.ini";
inline constexpr const char* kSettingsSection = "FW_UPDATE_PARAM";

struct UpdateSettings {
    std::int32_t ShowDeclaration = 0;
    std::string CaseName = "Demo";
    std::int32_t CheckReg = 0;
    std::string Reg = "";
    std::int32_t AlwaysOnTop = 0;
    std::int32_t SupportPnP = 1;
    std::int32_t BackupBarcodeInfo = 0;
    std::int32_t AutoRun = 0;
    std::int32_t LoopTest = 0;
    std::int32_t CheckModel = 0;
    std::int32_t CheckVersion = 0;
    std::int32_t CheckCRC = 0;
    std::int32_t CheckBarcodeInfo = 0;
    std::string Model1 = " ";
    std::string Model2 = " ";
    std::string Model3 = " ";
    std::string Version1 = " ";
    std::string Version2 = " ";
    std::string Version3 = " ";
    std::string CRC1 = " ";
    std::string CRC2 = " ";
    std::string CRC3 = " ";
    std::string BarcodeInfo1 = " ";
    std::string BarcodeInfo2 = " ";
    std::string BarcodeInfo3 = " ";
    std::int32_t AutoRetry = 0;
    std::int32_t RetryCnt = 5;
    std::string TargetFirmware1 = " ";
    std::string TargetFirmware2 = " ";
    std::string TargetFirmware3 = " ";
    std::int32_t AutoExit = 0;
    std::int32_t ForceUpdate = 0;
    std::int32_t LunchXyDraw = 0;
    std::string TargetModel1 = "PCAP6100";
    std::string TargetModel2 = "PCAP6100";
    std::string TargetModel3 = "PCAP6100";
    std::string TargetVersion1 = "1.000";
    std::string TargetVersion2 = "1.000";
    std::string TargetVersion3 = "1.000";
    std::string TargetCRC1 = "0xFFFF";
    std::string TargetCRC2 = "0xFFFF";
    std::string TargetCRC3 = "0xFFFF";
    std::string TargetParameterCRC1 = "0xFFFF";
    std::string TargetParameterCRC2 = "0xFFFF";
    std::string TargetParameterCRC3 = "0xFFFF";
    std::string TargetParameterVersion1 = "00.00";
    std::string TargetParameterVersion2 = "00.00";
    std::string TargetParameterVersion3 = "00.00";
    std::int32_t ResetAutoCalibration = 1;
    std::int32_t LockImagePath = 0;
    std::int32_t PreLoadImage = 0;
    std::string PreLoadImageName = "";
    std::int32_t WT1UpgradeFromModel = 0;
    std::string SecurityLockKey = "";
    std::int32_t RunDACAfterUpdateDone = 1;
    std::int32_t FWInfoConfirm = 0;
    std::int32_t DisableWaitPnP = 0;
    std::int32_t Run8350HWCal = 1;
    std::int32_t CalibrateMode = 0;
    std::int32_t CalIndex = 9200;
    std::int32_t CalTolerance1 = 200;
    std::int32_t CalTolerance2 = 40;
    std::int32_t CalTolerance3 = 3;
    std::int32_t Run8350ErrorCal = 0;
    std::int32_t Kv8350HWCal4Times = 0;
    std::int32_t Run8350Cali3 = 0;
    std::int32_t Run8350Cali4 = 0;
    std::int32_t Kv8350Cali4Mode = 0;
    std::int32_t Kv8350UniformityTable = 0;
    std::uint8_t Kv8350UniformityThreshold = 0;
    std::uint8_t Kv8350UniformityLog = 0;
};

// The values the page start always sets after the switches: automatic run,
// exit and retry, a single retry, and the uniformity-table hand-off values
// (table on, threshold 15, no log).
void ApplyStartupOverrides(UpdateSettings& settings);

// The production profile: model check on, and the target set 1 of the line's
// product. Applied only when the command line carried neither -fu nor -dwp.
void ApplyProductionProfile(UpdateSettings& settings);

// Steps after the switches, in the page start's order: the start-up
// overrides, then the production profile unless -fu or -dwp was present
// (the result of ApplyUpdateSwitches).
void ApplyStartSettings(UpdateSettings& settings, bool forceOrNoWaitSwitch);

}  // namespace overta
