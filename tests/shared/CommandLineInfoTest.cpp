/*
 * Runs both command-line info classes through platform::ParseCommandLine and checks the argument
 * string each collects. The suite class also reports which of its two commands it recognised.
 * Parse puts "program" in front, as argv has, so the listed arguments are parsed as arguments and
 * not as the program name.
 */
#include "shared/SuiteCommandLineInfo.h"
#include "shared/UpdateCommandLineInfo.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace overta {
namespace {

template <typename Info>
Info Parse(std::vector<const char*> args) {
    args.insert(args.begin(), "program");
    Info info;
    platform::ParseCommandLine(static_cast<int>(args.size()), args.data(), info);
    return info;
}

TEST(UpdateCommandLineInfo, CollectsEveryArgument) {
    struct Case {
        std::vector<const char*> args;
        std::string collected;
    };
    // Each argument is collected with a leading '-' and one trailing space. A first character of
    // '-' or '/' is replaced by that '-'; any other first character gets the '-' put in front. So
    // "abc" becomes "-abc", "//y" becomes "-/y" and "-" stays "-".
    const Case cases[] = {
        {{}, ""},
        {{"-cumMODEL", "/fu1", "abc"}, "-cumMODEL -fu1 -abc "},
        {{"-tv", "13"}, "-tv -13 "},
        {{"--x", "//y", "-"}, "--x -/y - "},
        {{"/dwp1"}, "-dwp1 "},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Parse<update::CCustomCommandLineInfo>(c.args).ArgumentString(), c.collected);
    }
}

TEST(SuiteCommandLineInfo, RecognisesItsCommandsExactly) {
    struct Case {
        std::vector<const char*> args;
        int command;
        std::string collected;
    };
    // A command is recognised case-sensitively after its first character, which may be '-', '/' or
    // already the 'c'. A recognised command is not collected. With both commands given, the index
    // is 0 and neither is collected. "-ccreateuniformitytable" differs only in case, so it is
    // collected as an ordinary argument.
    const Case cases[] = {
        {{}, -1, ""},
        {{"-cCreateUniformityTable", "-v15", "-disableLog"}, 0, "-v15 -disableLog "},
        {{"/cDumpUniformityTable"}, 1, ""},
        {{"-cDumpUniformityTable", "-cCreateUniformityTable"}, 0, ""},
        {{"-ccreateuniformitytable"}, -1, "-ccreateuniformitytable "},
        {{"cDumpUniformityTable"}, 1, ""},  // the framework passes it whole; the name still matches
        {{"-disableWarning", "-cDumpUniformityTable"}, 1, "-disableWarning "},
    };
    for (const auto& c : cases) {
        const auto info = Parse<suite::CCustomCommandLineInfo>(c.args);
        EXPECT_EQ(info.CommandIndex(), c.command) << c.collected;
        EXPECT_EQ(info.ArgumentString(), c.collected);
    }
}

}  // namespace
}  // namespace overta
