// The create command's switches as found in the collected argument string.
#include "suite/CreateSwitches.h"

#include <climits>

#include <gtest/gtest.h>

namespace overta::suite {
namespace {

TEST(CreateSwitchesTest, ReadsEachSwitchWhereverItStands) {
    const struct {
        const char* arguments;
        std::optional<int> threshold;
        bool showWarning;
        bool writeLog;
    } cases[] = {
        {"", std::nullopt, true, true},
        {"-v15 ", 15, true, true},
        {"-v 15 ", 15, true, true},                    // blanks before the number are skipped
        {"-v-3 ", -3, true, true},
        {"-vx ", 0, true, true},                       // no digits
        {"-v99999999999 ", INT_MAX, true, true},       // clamped
        {"-v-99999999999 ", INT_MIN, true, true},
        {"-v7 -disableWarning -disableLog ", 7, false, false},
        {"-disableLog -v7 ", 7, true, false},
        {"-log-v3 ", 3, true, true},                   // found inside another argument
        {"-V3 ", std::nullopt, true, true},            // case counts
    };
    for (const auto& c : cases) {
        const CreateSwitches switches = ReadCreateSwitches(c.arguments);
        EXPECT_EQ(switches.threshold, c.threshold) << c.arguments;
        EXPECT_EQ(switches.showWarning, c.showWarning) << c.arguments;
        EXPECT_EQ(switches.writeLog, c.writeLog) << c.arguments;
    }
}

}  // namespace
}  // namespace overta::suite
