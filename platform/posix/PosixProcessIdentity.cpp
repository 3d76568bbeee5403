#include "platform/ProcessIdentity.h"

#include <unistd.h>

#include <cstdlib>
#include <sstream>

#include "platform/WholeFile.h"

namespace overta::platform {

std::int64_t ProcessStartTime(int pid) {
    if (pid <= 0) return 0;
    const auto read = TryReadWholeFile("/proc/" + std::to_string(pid) + "/stat");
    if (!read) return 0;
    const std::string& stat = *read;
    // The command name (field 2) is in parentheses and may hold blanks; the
    // fields after its closing parenthesis are plain. Start time is field 22.
    const auto close = stat.rfind(')');
    if (close == std::string::npos) return 0;
    std::istringstream fields(stat.substr(close + 1));
    std::string field;
    for (int index = 3; fields >> field; ++index)
        if (index == 22) return std::strtoll(field.c_str(), nullptr, 10);
    return 0;
}

std::string HostName() {
    char host[256] = {};
    if (::gethostname(host, sizeof host - 1) != 0) return {};
    return host;
}

}  // namespace overta::platform
