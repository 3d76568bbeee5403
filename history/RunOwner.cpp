/*
 * Names the station, mints run ids and judges whether a "started" run's process still lives, so
 * that every reader shows and filters verdicts the same way. ShownVerdict is the core of that
 * judgement: RunIsGone and SelectedVerdict both go through it with the same station and process
 * identity.
 */
#include "history/RunOwner.h"

#include "platform/ProcessEnvironment.h"
#include "platform/ProcessIdentity.h"
#include "platform/RandomBytes.h"

#include <algorithm>
#include <cstdlib>
#include <iterator>

namespace overta::history {

std::string StationName() {
    // An empty OVERTA_STATION counts as unset, and an empty host name falls back to "unknown".
    if (const char* station = std::getenv("OVERTA_STATION"); station != nullptr && *station != '\0') return station;
    const std::string host = platform::HostName();
    return host.empty() ? "unknown" : host;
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
        // Dashes before bytes 4, 6, 8 and 10 give the 8-4-4-4-12 grouping: 32 hex digits plus 4
        // dashes make 36 characters.
        if (i == 4 || i == 6 || i == 8 || i == 10) text += '-';
        text += kHex[bytes[i] >> 4];
        text += kHex[bytes[i] & 0x0F];
    }
    return text;
}

std::string NewRunId() {
    unsigned char random[16];
    if (!platform::FillRandomBytes(random, sizeof random)) return {};
    return UuidText(random);
}

int CurrentPid() { return static_cast<int>(platform::CurrentProcessId()); }

std::int64_t ProcessStartTicks(int pid) { return platform::ProcessStartTime(pid); }

bool RunIsGone(const RunRecord& record, const std::string& thisStation) {
    return ShownVerdict(record.verdict, record.station, record.pid, record.processStart, thisStation) ==
           kVerdictInterrupted;
}

std::string ShownVerdict(const std::string& verdict, const std::string& station, int pid, std::int64_t processStart,
                         const std::string& thisStation) {
    // Only a started record of this station is checked; any other verdict, or a record of another
    // station, is shown as stored.
    if (verdict != kVerdictStarted || station != thisStation) return verdict;
    const std::int64_t start = ProcessStartTicks(pid);
    // A start time of 0 means there is no such process, and a different start time means the pid
    // now belongs to a later process; in either case the run counts as interrupted.
    return start != 0 && start == processStart ? verdict : std::string(kVerdictInterrupted);
}

std::optional<std::string> SelectedVerdict(const RunFilter& filter, const std::string& verdict,
                                           const std::string& station, int pid, std::int64_t processStart,
                                           const std::string& thisStation) {
    std::string shown = ShownVerdict(verdict, station, pid, processStart, thisStation);
    // An empty filter verdict selects every run.
    if (!filter.verdict.empty() && filter.verdict != shown) return std::nullopt;
    return shown;
}

}  // namespace overta::history
