// The bridge behind a test build of libovsim_hidbridge.so's exports that
// throws instead of answering, as the real one can: a reader thread that
// cannot start (std::system_error, as std::thread throws it), an allocation
// that fails (std::bad_alloc), or anything else a call below might throw.
// The kinds take turns call by call, so an export called three times meets
// each of them once. The number of calls that reached it is exported, so the
// test can tell that every export really went through the bridge.
#include <cerrno>
#include <new>
#include <system_error>

#include "ovsim_hidbridge/OvsimBridge.h"

namespace {
int calls = 0;  // the test calls the library from one thread
}

extern "C" __attribute__((visibility("default"))) int ThrowingBridgeCalls(void) { return calls; }

namespace overta::ovsim_hidbridge {

device::HidBridge& OvsimBridge() {
    struct NotAStandardException {};
    switch (calls++ % 3) {
        case 0: throw std::system_error(EAGAIN, std::generic_category(), "no reader thread");
        case 1: throw std::bad_alloc();
        default: throw NotAStandardException{};
    }
}

}  // namespace overta::ovsim_hidbridge
