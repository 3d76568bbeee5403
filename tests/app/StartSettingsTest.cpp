/*
 * Checks the built-in values of UpdateSettings and ApplyStartSettings, which applies fixed
 * overrides and, when no force or no-wait switch was given, a production profile for target set 1.
 * Without the switch the profile sets the model, firmware file, version and CRCs of set 1, and
 * sets CheckModel to 1. With the switch, values set beforehand such as Model1 and TargetVersion1
 * survive. Even then, the overrides still force RetryCnt and AutoRun to 1, CheckVersion to 0 and
 * the uniformity threshold to 15.
 */
#include "updater/app/UpdateSettings.h"

#include <gtest/gtest.h>

namespace overta {
namespace {

TEST(UpdateSettingsTest, BuiltInValues) {
    // A default-constructed value shows the built-ins; many text fields start as a single blank
    // rather than empty.
    const UpdateSettings s;
    EXPECT_EQ(s.ShowDeclaration, 0);
    EXPECT_EQ(s.CaseName, "Demo");
    EXPECT_EQ(s.Reg, "");
    EXPECT_EQ(s.SupportPnP, 1);
    EXPECT_EQ(s.AutoRun, 0);
    EXPECT_EQ(s.CheckModel, 0);
    EXPECT_EQ(s.Model1, " ");
    EXPECT_EQ(s.Model3, " ");
    EXPECT_EQ(s.Version2, " ");
    EXPECT_EQ(s.CRC3, " ");
    EXPECT_EQ(s.BarcodeInfo1, " ");
    EXPECT_EQ(s.TargetFirmware2, " ");
    EXPECT_EQ(s.AutoRetry, 0);
    EXPECT_EQ(s.RetryCnt, 5);
    EXPECT_EQ(s.AutoExit, 0);
    EXPECT_EQ(s.TargetModel3, "PCAP6100");
    EXPECT_EQ(s.TargetVersion2, "1.000");
    EXPECT_EQ(s.TargetCRC1, "0xFFFF");
    EXPECT_EQ(s.TargetParameterCRC3, "0xFFFF");
    EXPECT_EQ(s.TargetParameterVersion1, "00.00");
    EXPECT_EQ(s.ResetAutoCalibration, 1);
    EXPECT_EQ(s.PreLoadImageName, "");
    EXPECT_EQ(s.SecurityLockKey, "");
    EXPECT_EQ(s.RunDACAfterUpdateDone, 1);
    EXPECT_EQ(s.Run8350HWCal, 1);
    EXPECT_EQ(s.CalIndex, 9200);
    EXPECT_EQ(s.CalTolerance1, 200);
    EXPECT_EQ(s.CalTolerance2, 40);
    EXPECT_EQ(s.CalTolerance3, 3);
}

// No settings file is read at page start and no switch was given: built-in
// values, then the overrides, then the production profile.
TEST(UpdateSettingsTest, StartWithoutSwitchesRunsTheProductionProfile) {
    UpdateSettings s;
    ApplyStartSettings(s, /*forceOrNoWaitSwitch=*/false);
    EXPECT_EQ(s.AutoRun, 1);
    EXPECT_EQ(s.AutoExit, 1);
    EXPECT_EQ(s.AutoRetry, 1);
    EXPECT_EQ(s.RetryCnt, 1);
    EXPECT_EQ(s.LoopTest, 0);
    EXPECT_EQ(s.Run8350Cali3, 0);
    EXPECT_EQ(s.Kv8350UniformityTable, 1);
    EXPECT_EQ(s.Kv8350UniformityThreshold, 15);
    EXPECT_EQ(s.Kv8350UniformityLog, 0);
    EXPECT_EQ(s.CheckModel, 1);
    // The profile fills target set 1 with fixed text: model, firmware file name, version, firmware
    // CRC and parameter CRC and version.
    EXPECT_EQ(s.Model1, "MARLIN_1018");
    EXPECT_EQ(s.TargetFirmware1, "PCAP6810_LD1018v13_0001_QZT_14p1_THQA.681p");
    EXPECT_EQ(s.TargetModel1, "MARLIN_1018");
    EXPECT_EQ(s.TargetVersion1, "13");
    EXPECT_EQ(s.TargetCRC1, "0xF260");
    EXPECT_EQ(s.TargetParameterCRC1, "0xEAA5");
    EXPECT_EQ(s.TargetParameterVersion1, "00.01");
    // The profile names target set 1 only.
    EXPECT_EQ(s.Model2, " ");
    EXPECT_EQ(s.TargetModel2, "PCAP6100");
}

// With -fu or -dwp the switch values stay; the overrides still apply.
TEST(UpdateSettingsTest, ForceOrNoWaitSwitchKeepsSwitchValues) {
    UpdateSettings s;
    s.Model1 = "SWITCHMODEL";
    s.TargetVersion1 = "42";
    s.CheckVersion = 1;
    s.RetryCnt = 9;
    ApplyStartSettings(s, /*forceOrNoWaitSwitch=*/true);
    EXPECT_EQ(s.CheckModel, 0);
    EXPECT_EQ(s.Model1, "SWITCHMODEL");
    EXPECT_EQ(s.TargetVersion1, "42");
    // The profile is skipped, so target set 1 keeps its built-in blank firmware name, PCAP6100
    // model and 0xFFFF CRC.
    EXPECT_EQ(s.TargetFirmware1, " ");
    EXPECT_EQ(s.TargetModel1, "PCAP6100");
    EXPECT_EQ(s.TargetCRC1, "0xFFFF");
    EXPECT_EQ(s.CheckVersion, 0);
    // RetryCnt 9 and CheckVersion 1 set before the call do not survive, because the overrides run
    // with the switch as well.
    EXPECT_EQ(s.RetryCnt, 1);
    EXPECT_EQ(s.AutoRun, 1);
    EXPECT_EQ(s.Kv8350UniformityThreshold, 15);
}

}  // namespace
}  // namespace overta
