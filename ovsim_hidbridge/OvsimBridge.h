// The bridge behind libovsim_hidbridge.so's exports: the ovsim client, made
// at the first call that needs it and kept for the life of the process.
//
// It lives apart from the exports so that a test can link the very same
// exports against a bridge of its own (one whose every call throws, to show
// that nothing leaves a C function).
#pragma once

#include "device/HidBridge.h"

namespace overta::ovsim_hidbridge {

// May throw while the bridge is being made (the first call) or from the
// bridge's own calls; the exports turn that into their failure values.
device::HidBridge& OvsimBridge();

}  // namespace overta::ovsim_hidbridge
