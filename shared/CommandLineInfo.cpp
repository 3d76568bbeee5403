/*
 * Fills the two tools' command-line objects one argument at a time; the uniformity tool first
 * diverts its two command names into the command index.
 */
#include "shared/SuiteCommandLineInfo.h"
#include "shared/UpdateCommandLineInfo.h"

#include <cstring>

namespace overta {

namespace {
// Each call adds "-", the argument and a space, e.g. "a" then "b" give "-a -b ".
void AppendArgument(std::string& arguments, const char* param) {
    arguments += '-';
    arguments += param;
    arguments += ' ';
}
}  // namespace

void update::CCustomCommandLineInfo::ParseParam(const char* param, bool, bool) { AppendArgument(arguments_, param); }

void suite::CCustomCommandLineInfo::ParseParam(const char* param, bool, bool) {
    // The command names are matched exactly, case included.
    if (std::strcmp(param, "cCreateUniformityTable") == 0) {
        commandIndex_ = kCreateUniformityTable;
    } else if (std::strcmp(param, "cDumpUniformityTable") == 0) {
        commandIndex_ = kDumpUniformityTable;
    } else {
        AppendArgument(arguments_, param);
    }
}

}  // namespace overta
