/*
 * Writes each debug line under a lock, flushed immediately.
 */
#include "platform/StderrDebugOutput.h"

namespace overta::platform {

void StderrDebugOutput::Write(std::string_view line) {
    std::lock_guard lock(mutex_);
    out_ << StripLineEnd(line) << '\n';
    out_.flush();
}

}  // namespace overta::platform
