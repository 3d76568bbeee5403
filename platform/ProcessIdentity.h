// What names a process and its machine, beside its id
// (platform/ProcessEnvironment.h): the process's start time (so a process id
// reused by a later process is not taken for an earlier one) and the
// machine's host name.
#pragma once

#include <cstdint>
#include <string>

namespace overta::platform {

// When the process started, in the system's own unit (clock ticks after
// boot on Linux, 100 ns steps since 1601 on Windows): comparable only with
// another value of the same machine. 0 when no such process exists.
std::int64_t ProcessStartTime(int pid);

// The machine's host name; empty when the system gives none.
std::string HostName();

}  // namespace overta::platform
