/*
 * Checks how ApplyUpdateSwitches reads its settings out of the single string the command-line
 * parser collects. Collect puts a program name in front, parses through CCustomCommandLineInfo and
 * hands back ArgumentString, so every case sees its arguments as the program would. The cases show
 * that switches are found by searching that text: inside other values, first occurrence winning,
 * and a separate value taking the rest of the string. Numbers are read in the C library's manner
 * and clamped. The return value is true in the cases that carry -fu or /dwp and false in all the
 * others.
 */
#include "updater/page/UpdateSwitches.h"

#include "shared/UpdateCommandLineInfo.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace overta {
namespace {

// args is taken by value, so the program name goes in front as argv[0] without touching the case's
// list.
std::string Collect(std::vector<const char*> args) {
    args.insert(args.begin(), "oVertaUpdate");
    update::CCustomCommandLineInfo info;
    platform::ParseCommandLine(static_cast<int>(args.size()), args.data(), info);
    return info.ArgumentString();
}

TEST(ApplyUpdateSwitches, ReadsEachSwitchFromTheCollectedArguments) {
    struct Case {
        const char* name;
        std::vector<const char*> args;
        bool result;
        void (*check)(const UpdateSettings&);
    };
    // Each check reads only the fields its case is about; the other fields are not looked at.
    const Case cases[] = {
        {"every text switch", {"-fu1", "-cumMARLIN_9", "-tmM1", "-tv13", "-tc0xF260", "-inA.681p", "-tpc0xEAA5", "-tpv00.01"},
         true,
         [](const UpdateSettings& s) {
             EXPECT_EQ(s.ForceUpdate, 1);
             EXPECT_EQ(s.Model1, "MARLIN_9");
             EXPECT_EQ(s.TargetModel1, "M1");
             EXPECT_EQ(s.TargetVersion1, "13");
             EXPECT_EQ(s.TargetCRC1, "0xF260");
             EXPECT_EQ(s.TargetFirmware1, "A.681p");
             EXPECT_EQ(s.TargetParameterCRC1, "0xEAA5");
             EXPECT_EQ(s.TargetParameterVersion1, "00.01");
         }},
        {"a value given as its own argument takes the whole rest", {"-tv", "13", "-fu1"}, true,
         [](const UpdateSettings& s) { EXPECT_EQ(s.TargetVersion1, " -13 -fu1 "); }},
        {"a switch inside another value is found too", {"-inAB-tm1"}, false,
         [](const UpdateSettings& s) {
             // The -in value runs on to the end of the argument, and the -tm inside it is found as
             // well, giving model "1".
             EXPECT_EQ(s.TargetFirmware1, "AB-tm1");
             EXPECT_EQ(s.TargetModel1, "1");
         }},
        {"slash flag", {"/dwp1"}, true, [](const UpdateSettings& s) { EXPECT_EQ(s.DisableWaitPnP, 1); }},
        {"-fu0 still counts as present", {"-fu0"}, true, [](const UpdateSettings& s) { EXPECT_EQ(s.ForceUpdate, 0); }},
        {"a word that is not a number gives 0", {"-cmX1"}, false,
         [](const UpdateSettings& s) { EXPECT_EQ(s.CheckModel, 0); }},
        {"number in the C library's manner", {"-cm-7abc"}, false,
         [](const UpdateSettings& s) { EXPECT_EQ(s.CheckModel, -7); }},
        {"out-of-range number clamps", {"-cm99999999999"}, false,
         [](const UpdateSettings& s) { EXPECT_EQ(s.CheckModel, INT32_MAX); }},
        {"-cum is not -cm", {"-cum5"}, false,
         [](const UpdateSettings& s) {
             // The search for -cm must not match inside -cum, so CheckModel keeps the value a
             // default UpdateSettings has.
             EXPECT_EQ(s.CheckModel, UpdateSettings{}.CheckModel);
             EXPECT_EQ(s.Model1, "5");
         }},
        {"a switch without a value takes the blank after it", {"-tc"}, false,
         [](const UpdateSettings& s) { EXPECT_EQ(s.TargetCRC1, " "); }},
        {"unknown arguments are collected and ignored", {"abc", "-xyz"}, false,
         [](const UpdateSettings& s) { EXPECT_EQ(s.TargetModel1, UpdateSettings{}.TargetModel1); }},
        {"first occurrence answers", {"-tv1", "-tv2"}, false,
         [](const UpdateSettings& s) { EXPECT_EQ(s.TargetVersion1, "1"); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        UpdateSettings settings;
        // Every case starts from a fresh default UpdateSettings, so a field set by one case cannot
        // leak into the next.
        EXPECT_EQ(ApplyUpdateSwitches(Collect(c.args), settings), c.result);
        c.check(settings);
    }
}

}  // namespace
}  // namespace overta
