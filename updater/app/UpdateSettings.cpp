/*
 * Sets fixed start-up values that override whatever the settings file or built-in defaults gave,
 * and adds the production target profile unless the switch flag is set. ApplyStartSettings runs
 * both steps.
 */
#include "updater/app/UpdateSettings.h"

namespace overta {

void ApplyStartupOverrides(UpdateSettings& settings) {
    settings.AutoRun = 1;
    settings.LoopTest = 0;
    settings.CheckVersion = 0;
    settings.CheckCRC = 0;
    settings.CheckBarcodeInfo = 0;
    settings.AutoRetry = 1;
    settings.RetryCnt = 1;
    settings.AutoExit = 1;
    settings.Run8350Cali3 = 0;
    settings.Kv8350UniformityTable = 1;
    settings.Kv8350UniformityThreshold = 15;
    settings.Kv8350UniformityLog = 0;
}

void ApplyProductionProfile(UpdateSettings& settings) {
    settings.CheckModel = 1;
    settings.Model1 = "MARLIN_1018";
    settings.TargetFirmware1 = "PCAP6810_LD1018v13_0001_QZT_14p1_THQA.681p";
    settings.TargetModel1 = "MARLIN_1018";
    settings.TargetVersion1 = "13";
    settings.TargetCRC1 = "0xF260";
    settings.TargetParameterCRC1 = "0xEAA5";
    settings.TargetParameterVersion1 = "00.01";
}

// With the flag false, the profile's model check and target set 1 are written after the overrides;
// the two steps write disjoint fields.
void ApplyStartSettings(UpdateSettings& settings, bool forceOrNoWaitSwitch) {
    ApplyStartupOverrides(settings);
    if (!forceOrNoWaitSwitch) {
        ApplyProductionProfile(settings);
    }
}

}  // namespace overta
