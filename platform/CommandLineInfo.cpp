/*
 * Walks argv from index 1 and strips one leading '-' or '/'. Each argument then goes to ParseParam
 * with its flag and last-argument markers.
 */
#include "platform/CommandLineInfo.h"

namespace overta::platform {

void ParseCommandLine(int argc, const char* const* argv, CCommandLineInfo& info) {
    for (int i = 1; i < argc; ++i) {
        const char* param = argv[i];
        const bool flag = param[0] == '-' || param[0] == '/';
        // A lone "-" or "/" is passed as an empty flag parameter.
        if (flag) ++param;
        info.ParseParam(param, flag, i + 1 == argc);
    }
}

}  // namespace overta::platform
