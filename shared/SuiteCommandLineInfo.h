// The uniformity tool's command-line information: its two command names set
// the command index (a later one overrides an earlier one); every other
// argument is collected as "-%s " into the argument string.
#pragma once

#include "platform/CommandLineInfo.h"

#include <cstdint>
#include <string>

namespace overta::suite {

class CCustomCommandLineInfo : public platform::CCommandLineInfo {
public:
    static constexpr std::int32_t kNoCommand = -1;
    static constexpr std::int32_t kCreateUniformityTable = 0;
    static constexpr std::int32_t kDumpUniformityTable = 1;

    void ParseParam(const char* param, bool flag, bool last) override;

    std::int32_t CommandIndex() const { return commandIndex_; }
    const std::string& ArgumentString() const { return arguments_; }

private:
    std::int32_t commandIndex_ = kNoCommand;
    std::string arguments_;
};

}  // namespace overta::suite
