#include "platform/SystemVersion.h"

namespace overta::platform {

// The kernel drives multi-touch digitizers itself: the version the workflow
// treats as touch-capable (see SystemVersion.h).
SystemVersion OperatingSystemVersion() { return SystemVersion{6, 1}; }

}  // namespace overta::platform
