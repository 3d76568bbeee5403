// The parameter text of the re-enumeration helper's "remove" run, cut from a
// controller's device path. Pure text: no device, no process.
#pragma once

#include <string>

namespace overta::workflow {

// The device id is what stands between "HID#" and the first '&' of the
// device path (compared without regard to case), e.g. "VID_04E7" of
// ".../HID#VID_04E7&PID_006A&COL02", and the text is `remove "*ID*" `.
// The first '&' of the whole path counts, so one before "HID#" leaves the id
// empty (`remove "**" `). A path without "HID#" gives an empty text: the
// helper is then run with no parameters, and only the rescan that follows
// finds the controller again.
std::string DevconRemoveArguments(const std::string& devicePath);

}  // namespace overta::workflow
