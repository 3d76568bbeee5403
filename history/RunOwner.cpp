#include "history/RunOwner.h"

#include "platform/WholeFile.h"

#include <sys/random.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <iterator>
#include <sstream>

namespace overta::history {

std::string StationName() {
    if (const char* station = std::getenv("OVERTA_STATION"); station != nullptr && *station != '\0') return station;
    char host[256] = {};
    if (::gethostname(host, sizeof host - 1) != 0) return "unknown";
    return host;
}

std::string UuidText(const unsigned char (&random)[16]) {
    unsigned char bytes[16];
    std::copy(std::begin(random), std::end(random), bytes);
    bytes[6] = static_cast<unsigned char>((bytes[6] & 0x0F) | 0x40);  // version 4
    bytes[8] = static_cast<unsigned char>((bytes[8] & 0x3F) | 0x80);  // the RFC 4122 variant
    static constexpr char kHex[] = "0123456789abcdef";
    std::string text;
    text.reserve(36);
    for (int i = 0; i < 16; ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10) text += '-';
        text += kHex[bytes[i] >> 4];
        text += kHex[bytes[i] & 0x0F];
    }
    return text;
}

std::string NewRunId() {
    unsigned char random[16];
    std::size_t have = 0;
    // getrandom blocks only until the kernel's pool is first seeded (early
    // boot); a signal can cut a read short, so read until all 16 are there.
    while (have < sizeof random) {
        const ssize_t got = ::getrandom(random + have, sizeof random - have, 0);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return {};
        have += static_cast<std::size_t>(got);
    }
    return UuidText(random);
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

std::optional<std::string> SelectedVerdict(const RunFilter& filter, const std::string& verdict,
                                           const std::string& station, int pid, std::int64_t processStart,
                                           const std::string& thisStation) {
    std::string shown = ShownVerdict(verdict, station, pid, processStart, thisStation);
    if (!filter.verdict.empty() && filter.verdict != shown) return std::nullopt;
    return shown;
}

}  // namespace overta::history
