// ApplyUpdateSwitches: the update page's reading of its command line.
//
// The argument string is what the update tool's command-line information
// collected: every argument as "-%s ". Each switch is looked for as a
// substring anywhere in it (case-sensitive, first occurrence) and acted on
// only when present; so a value must be glued to its switch ("-tv13"), and a
// switch name inside another argument's value is found as well.
//
//   -cm  number -> CheckModel        -in  text   -> TargetFirmware1
//   -cum text   -> Model1            -tpc text   -> TargetParameterCRC1
//   -tm  text   -> TargetModel1      -tpv text   -> TargetParameterVersion1
//   -tv  text   -> TargetVersion1    -fu  number -> ForceUpdate
//   -tc  text   -> TargetCRC1        -dwp number -> DisableWaitPnP
//
// A text value is the rest of the string after the switch, cut before its
// first blank unless the rest begins with a blank (then the whole rest is
// taken). A number is the first blank-delimited word after the switch,
// converted as a decimal integer in the C library's manner (sign and digits,
// anything else ends it, no digits gives 0; out-of-range values clamp).
#pragma once

#include "updater/app/UpdateSettings.h"

#include <string>

namespace overta {

// True when -fu or -dwp was present: the production profile is then not
// applied, so the text switches take effect only together with one of them.
bool ApplyUpdateSwitches(const std::string& arguments, UpdateSettings& settings);

}  // namespace overta
