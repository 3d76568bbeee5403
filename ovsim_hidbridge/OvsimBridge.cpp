#include "ovsim_hidbridge/OvsimBridge.h"

#include "device/OvsimSocket.h"
#include "device/SimBridge.h"

namespace overta::ovsim_hidbridge {

// ovsim is found at OVSIM_SOCKET when that is set, else at the default
// socket (none on Windows); the choice is made once, at the first call. SimBridge gives the
// threading the interface asks for: report handlers and removals arrive on
// its reader threads, and replacing the removal listener waits for a call of
// the old one in progress.
device::HidBridge& OvsimBridge() {
    static device::SimBridge bridge(device::OvsimSocketPath());
    return bridge;
}

}  // namespace overta::ovsim_hidbridge
