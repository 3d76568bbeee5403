// What the create command reads from its argument string (every argument as
// "-%s ", see shared/SuiteCommandLineInfo.h). Each switch is looked for as a
// substring anywhere in the string:
//   -v<number>        the uniformity threshold; the number follows the switch
//                     (leading blanks allowed, C-library decimal, clamped to
//                     int, no digits give 0); without -v there is no threshold
//   -disableWarning   no do-not-touch warning while the frames are taken
//   -disableLog       no CSV log
#pragma once

#include <optional>
#include <string>

namespace overta::suite {

struct CreateSwitches {
    std::optional<int> threshold;
    bool showWarning = true;
    bool writeLog = true;
};

CreateSwitches ReadCreateSwitches(const std::string& arguments);

}  // namespace overta::suite
