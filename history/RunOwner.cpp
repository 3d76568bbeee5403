#include "history/RunOwner.h"

#include "platform/WholeFile.h"

#include <unistd.h>

#include <cstdlib>
#include <sstream>

namespace overta::history {

std::string StationName() {
    if (const char* station = std::getenv("OVERTA_STATION"); station != nullptr && *station != '\0') return station;
    char host[256] = {};
    if (::gethostname(host, sizeof host - 1) != 0) return "unknown";
    return host;
}

std::string NewRunId() {
    auto read = platform::TryReadWholeFile("/proc/sys/kernel/random/uuid");
    if (!read) return {};
    std::string text = std::move(*read);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    return text.size() == 36 ? text : std::string();
}

int CurrentPid() { return static_cast<int>(::getpid()); }

std::int64_t ProcessStartTicks(int pid) {
    if (pid <= 0) return 0;
    const auto read = platform::TryReadWholeFile("/proc/" + std::to_string(pid) + "/stat");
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

bool RunIsGone(const RunRecord& record, const std::string& thisStation) {
    return ShownVerdict(record.verdict, record.station, record.pid, record.processStart, thisStation) ==
           kVerdictInterrupted;
}

std::string ShownVerdict(const std::string& verdict, const std::string& station, int pid, std::int64_t processStart,
                         const std::string& thisStation) {
    if (verdict != kVerdictStarted || station != thisStation) return verdict;
    const std::int64_t start = ProcessStartTicks(pid);
    return start != 0 && start == processStart ? verdict : std::string(kVerdictInterrupted);
}

}  // namespace overta::history
