// The one way an export of our device libraries runs its operation: nothing
// may leave a C function by exception, yet the C++ behind it can throw
// (std::thread when a reader thread cannot start, std::bad_alloc,
// std::system_error from a lock). Guarded turns whatever is thrown into the
// failure value the interface gives for that operation (0, or NULL for
// OpenHIDDevice). libovsim_hidbridge.so and the tests' HidBridge.dll both
// run every export through it.
#pragma once

namespace overta::ovsim_hidbridge {

template <typename Result, typename Operation>
Result Guarded(Result failure, Operation&& operation) noexcept {
    try {
        return operation();
    } catch (...) {
        return failure;
    }
}

}  // namespace overta::ovsim_hidbridge
