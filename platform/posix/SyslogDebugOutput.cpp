#include "platform/posix/SyslogDebugOutput.h"

#include "platform/SystemDebugOutput.h"

#include <syslog.h>

namespace overta::platform {

SyslogDebugOutput::SyslogDebugOutput(std::string ident) : ident_(std::move(ident)) {
    openlog(ident_.c_str(), LOG_PID, LOG_USER);
}

SyslogDebugOutput::~SyslogDebugOutput() {
    closelog();
}

void SyslogDebugOutput::Write(std::string_view line) {
    const std::string_view text = StripLineEnd(line);
    // "%.*s" and never the text as the format: the lines carry user data
    // (device paths, file names) that may hold a '%'.
    syslog(LOG_DEBUG, "%.*s", static_cast<int>(text.size()), text.data());
}

std::unique_ptr<DebugOutput> MakeSystemDebugOutput(const std::string& programName) {
    return std::make_unique<SyslogDebugOutput>(programName);
}

}  // namespace overta::platform
