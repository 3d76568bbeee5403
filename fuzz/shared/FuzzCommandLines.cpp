// Both tools' command lines from arbitrary bytes: the input split at NUL
// bytes is the argument vector after the program name. The update tool's
// collected string goes through its switch reading and start settings, the
// uniformity tool's through the create command's switches. Each collected
// string must be exactly what the framework walk says: every argument, its
// leading '-' or '/' dropped, as "-%s " (the uniformity tool's two command
// names excepted).
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "platform/CommandLineInfo.h"
#include "shared/SuiteCommandLineInfo.h"
#include "shared/UpdateCommandLineInfo.h"
#include "suite/CreateSwitches.h"
#include "updater/app/UpdateSettings.h"
#include "updater/page/UpdateSwitches.h"

using namespace overta;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::vector<std::string> arguments(1);
    for (std::size_t i = 0; i < size; ++i) {
        if (data[i] == 0) {
            arguments.emplace_back();
        } else {
            arguments.back() += static_cast<char>(data[i]);
        }
    }
    std::vector<const char*> argv{"program"};
    for (const auto& argument : arguments) argv.push_back(argument.c_str());
    const int argc = static_cast<int>(argv.size());

    std::string updateExpected;
    std::string suiteExpected;
    for (const auto& argument : arguments) {
        const char* param = argument.c_str();
        if (param[0] == '-' || param[0] == '/') ++param;
        const std::string collected = std::string("-") + param + " ";
        updateExpected += collected;
        if (std::strcmp(param, "cCreateUniformityTable") != 0 && std::strcmp(param, "cDumpUniformityTable") != 0)
            suiteExpected += collected;
    }

    update::CCustomCommandLineInfo update;
    platform::ParseCommandLine(argc, argv.data(), update);
    if (update.ArgumentString() != updateExpected) __builtin_trap();
    UpdateSettings settings;
    const bool forceOrNoWait = ApplyUpdateSwitches(update.ArgumentString(), settings);
    ApplyStartSettings(settings, forceOrNoWait);

    suite::CCustomCommandLineInfo suiteInfo;
    platform::ParseCommandLine(argc, argv.data(), suiteInfo);
    if (suiteInfo.ArgumentString() != suiteExpected) __builtin_trap();
    const int index = suiteInfo.CommandIndex();
    if (index != suite::CCustomCommandLineInfo::kNoCommand && index != suite::CCustomCommandLineInfo::kCreateUniformityTable &&
        index != suite::CCustomCommandLineInfo::kDumpUniformityTable)
        __builtin_trap();
    (void)suite::ReadCreateSwitches(suiteInfo.ArgumentString());
    return 0;
}
