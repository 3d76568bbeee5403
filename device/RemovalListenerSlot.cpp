#include "device/RemovalListenerSlot.h"

#include <utility>

namespace overta::device {

void RemovalListenerSlot::Replace(RemovalListener listener) {
    if (!listener) {
        Clear();
        return;
    }
    // Made before the lock: an allocation that fails leaves the slot as it was.
    auto fresh = std::make_shared<const RemovalListener>(std::move(listener));
    std::shared_ptr<const RemovalListener> old;
    {
        std::lock_guard lock(mutex_);
        old = std::exchange(listener_, std::move(fresh));
    }
    // The old listener is destroyed here, outside the lock, unless a call of
    // it on this very thread still holds it.
}

void RemovalListenerSlot::Clear() noexcept {
    std::shared_ptr<const RemovalListener> old;  // outlives the lock: destroyed after it is released
    std::lock_guard lock(mutex_);
    old = std::exchange(listener_, nullptr);
}

bool RemovalListenerSlot::Call(HidHandle handle) {
    std::lock_guard lock(mutex_);
    const std::shared_ptr<const RemovalListener> listener = listener_;
    if (!listener) return false;
    (*listener)(handle);
    return true;
}

}  // namespace overta::device
