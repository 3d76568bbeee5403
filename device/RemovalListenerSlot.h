// RemovalListenerSlot: the one removal listener of a bridge, and the promise
// the bridges make about it. The listener usually posts into a window that is
// about to be destroyed, and the call comes from a thread of the backend, so
// "replaced" has to mean more than "no longer stored":
//
//   - Once Replace or Clear has returned, the old listener is not running on
//     any other thread and is never called again: a call already under way
//     is waited for, and no call can start with the old listener. The owner
//     of whatever the listener reaches may destroy it right afterwards.
//   - Calls are made one at a time, under the slot's lock. A listener must
//     therefore not wait for a thread that is replacing it (that thread waits
//     for the listener), and it must not call back into the bridge (the
//     bridge may hold its own locks while waiting here).
//   - Replace or Clear from inside the listener, on the thread that runs it,
//     does not wait (it cannot wait for itself): it returns at once, the
//     running call goes on to its end with the old listener still alive, and
//     every later call goes to the new one.
//   - Clear never throws and never allocates; Replace with a listener
//     allocates and may throw std::bad_alloc, leaving the old listener in
//     place.
#pragma once

#include <memory>
#include <mutex>

#include "device/HidBridge.h"

namespace overta::device {

class RemovalListenerSlot {
public:
    RemovalListenerSlot() = default;
    RemovalListenerSlot(const RemovalListenerSlot&) = delete;
    RemovalListenerSlot& operator=(const RemovalListenerSlot&) = delete;

    // An empty listener is the same as Clear.
    void Replace(RemovalListener listener);
    void Clear() noexcept;
    // Tells the listener, if one is set, that `handle` went away; true when
    // one was called.
    bool Call(HidHandle handle);

private:
    // Held for the whole of a call, so that Replace waits for it; recursive
    // so that the listener itself may replace or clear the slot.
    std::recursive_mutex mutex_;
    // Shared with the call in progress: a listener that replaces itself is
    // not destroyed under its own feet.
    std::shared_ptr<const RemovalListener> listener_;
};

}  // namespace overta::device
