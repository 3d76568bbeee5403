/*
 * Idle blocks on the loop's queue until work arrives or a deadline passes, measured in
 * milliseconds since construction.
 */
#include "platform/RealTimeMessageLoop.h"

namespace overta::platform {

RealTimeMessageLoop::RealTimeMessageLoop() : origin_(std::chrono::steady_clock::now()) {}

RealTimeMessageLoop::~RealTimeMessageLoop() = default;

void RealTimeMessageLoop::Idle(std::optional<std::uint64_t> until) {
    if (!until) {
        Queue().WaitForWork(std::nullopt);
        return;
    }
    Queue().WaitForWork(origin_ + std::chrono::milliseconds(*until));
}

}  // namespace overta::platform
