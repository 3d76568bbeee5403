// Debug lines into the system log at debug level, under the program's name,
// where a service technician finds them with journalctl -t <program>.
#pragma once

#include <string>

#include "platform/DebugOutput.h"

namespace overta::platform {

class SyslogDebugOutput final : public DebugOutput {
public:
    explicit SyslogDebugOutput(std::string ident);
    ~SyslogDebugOutput() override;

    SyslogDebugOutput(const SyslogDebugOutput&) = delete;
    SyslogDebugOutput& operator=(const SyslogDebugOutput&) = delete;

    void Write(std::string_view line) override;

private:
    std::string ident_;  // openlog keeps the pointer, so the text lives here
};

}  // namespace overta::platform
