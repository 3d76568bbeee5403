/*
 * Chooses the debug backend. Only the exact, case-sensitive value "stderr" selects standard error;
 * any other value, or an unset variable, falls back to the system backend. The one-argument form
 * reads OVERTA_DEBUG and defers to the two-argument one.
 */
#include "platform/DebugOutputFactory.h"

#include "platform/ProcessEnvironment.h"
#include "platform/StderrDebugOutput.h"
#include "platform/SystemDebugOutput.h"

namespace overta::platform {

std::unique_ptr<DebugOutput> MakeDebugOutput(const std::optional<std::string>& setting, const std::string& programName) {
    if (setting && *setting == "stderr") {
        return std::make_unique<StderrDebugOutput>();
    }
    return MakeSystemDebugOutput(programName);
}

std::unique_ptr<DebugOutput> MakeDebugOutput(const std::string& programName) {
    return MakeDebugOutput(EnvironmentValue("OVERTA_DEBUG"), programName);
}

}  // namespace overta::platform
