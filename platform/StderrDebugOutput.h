// Debug lines on standard error (OVERTA_DEBUG=stderr), one line per call,
// for a technician watching a run from a terminal.
#pragma once

#include <iostream>
#include <mutex>

#include "platform/DebugOutput.h"

namespace overta::platform {

class StderrDebugOutput final : public DebugOutput {
public:
    explicit StderrDebugOutput(std::ostream& out = std::cerr) : out_(out) {}

    void Write(std::string_view line) override;

private:
    std::mutex mutex_;  // lines from two threads must not interleave
    std::ostream& out_;
};

}  // namespace overta::platform
