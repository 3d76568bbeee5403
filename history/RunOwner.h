// Who runs a record: the station's name, the process and a fresh run id.
//
// A process is named by its pid and its start time (platform/ProcessIdentity.h),
// so a pid reused by a later process is not taken for the run's own. Only records of this station can be judged: a "started"
// record of another station stays "started" until that station says more.
#pragma once

#include "history/HistoryStore.h"
#include "history/RunRecord.h"

#include <cstdint>
#include <optional>
#include <string>

namespace overta::history {

// OVERTA_STATION when set (several simulated stations on one machine), else
// the host name.
std::string StationName();

// A random (version 4) UUID, lower-case, from the system's random source
// (platform/RandomBytes.h); empty only when the system gives no random bytes, and a store
// refuses a record without an id.
std::string NewRunId();
// The 36 characters of a version 4 UUID made of these 16 random bytes.
std::string UuidText(const unsigned char (&random)[16]);

int CurrentPid();
// 0 when the process does not exist.
std::int64_t ProcessStartTicks(int pid);

// True when the record says "started" but its process (on this station) is
// gone: the run was killed or the station lost power.
bool RunIsGone(const RunRecord& record, const std::string& thisStation);
// The verdict to show: "interrupted" for a gone run, else the stored one.
std::string ShownVerdict(const std::string& verdict, const std::string& station, int pid, std::int64_t processStart,
                         const std::string& thisStation);
// The one rule of every reader (list, show, export, stats): the verdict to
// show for a stored run, or nothing when the filter's verdict does not
// select it as shown (a gone "started" run is "interrupted", not "started").
std::optional<std::string> SelectedVerdict(const RunFilter& filter, const std::string& verdict,
                                           const std::string& station, int pid, std::int64_t processStart,
                                           const std::string& thisStation);

}  // namespace overta::history
