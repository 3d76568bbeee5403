#include "platform/DebugOutputFactory.h"

#include <cstdlib>

#include "platform/StderrDebugOutput.h"
#include "platform/SyslogDebugOutput.h"

namespace overta::platform {

std::unique_ptr<DebugOutput> MakeDebugOutput(const std::optional<std::string>& setting, const std::string& programName) {
    if (setting && *setting == "stderr") {
        return std::make_unique<StderrDebugOutput>();
    }
    return std::make_unique<SyslogDebugOutput>(programName);
}

std::unique_ptr<DebugOutput> MakeDebugOutput(const std::string& programName) {
    const char* value = std::getenv("OVERTA_DEBUG");
    return MakeDebugOutput(value ? std::optional<std::string>(value) : std::nullopt, programName);
}

}  // namespace overta::platform
