// Single-instance names of a test's own: the process id in the name keeps
// test runs side by side from meeting.
#pragma once

#include <string>

#include "platform/ProcessEnvironment.h"

namespace overta::platform {

inline std::string UniqueLockName(const char* what) {
    return std::string("OVERTA_TEST_") + what + "_" + std::to_string(CurrentProcessId());
}

}  // namespace overta::platform
