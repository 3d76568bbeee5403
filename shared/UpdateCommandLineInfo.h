// The update tool's command-line information: every argument, in order, is
// collected as "-%s " into one argument string that the update page then
// searches for the switches it knows.
#pragma once

#include "platform/CommandLineInfo.h"

#include <string>

namespace overta::update {

class CCustomCommandLineInfo : public platform::CCommandLineInfo {
public:
    void ParseParam(const char* param, bool flag, bool last) override;

    const std::string& ArgumentString() const { return arguments_; }

private:
    std::string arguments_;
};

}  // namespace overta::update
