// Which debug output the programs write to on POSIX systems.
#include <gtest/gtest.h>

#include "platform/DebugOutputFactory.h"
#include "platform/StderrDebugOutput.h"
#include "platform/posix/SyslogDebugOutput.h"

namespace overta::platform {
namespace {

// The factory picks standard error only for the exact lowercase word "stderr"; dynamic_cast gives
// null for any other class, so each check passes only when the named output comes back.
TEST(DebugOutputTest, FactoryChoosesStderrOnlyWhenAskedFor) {
    EXPECT_NE(dynamic_cast<StderrDebugOutput*>(MakeDebugOutput(std::string("stderr"), "oVertaUpdate").get()), nullptr);
    EXPECT_NE(dynamic_cast<SyslogDebugOutput*>(MakeDebugOutput(std::nullopt, "oVertaUpdate").get()), nullptr);
    // The match is case-sensitive: "STDERR" falls back to syslog, just as an unset value or any
    // other word such as "syslog" does.
    EXPECT_NE(dynamic_cast<SyslogDebugOutput*>(MakeDebugOutput(std::string("STDERR"), "oVertaUpdate").get()), nullptr);
    EXPECT_NE(dynamic_cast<SyslogDebugOutput*>(MakeDebugOutput(std::string("syslog"), "oVertaUpdate").get()), nullptr);
}

}  // namespace
}  // namespace overta::platform
