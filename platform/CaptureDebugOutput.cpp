/*
 * Stores each written line under one mutex, so writers on several threads and a test reading
 * Lines() do not race. Lines() returns a copy taken under the lock.
 */
#include "platform/CaptureDebugOutput.h"

namespace overta::platform {

void CaptureDebugOutput::Write(std::string_view line) {
    std::lock_guard lock(mutex_);
    lines_.emplace_back(line);
}

std::vector<std::string> CaptureDebugOutput::Lines() const {
    std::lock_guard lock(mutex_);
    return lines_;
}

void CaptureDebugOutput::Clear() {
    std::lock_guard lock(mutex_);
    lines_.clear();
}

}  // namespace overta::platform
