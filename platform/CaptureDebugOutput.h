// Debug lines kept in memory, in the order they were written and exactly as
// given (line endings included), for tests to assert on.
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "platform/DebugOutput.h"

namespace overta::platform {

class CaptureDebugOutput final : public DebugOutput {
public:
    void Write(std::string_view line) override;

    std::vector<std::string> Lines() const;
    void Clear();

private:
    mutable std::mutex mutex_;
    std::vector<std::string> lines_;
};

}  // namespace overta::platform
