// A system-wide named mutex whose only use is "is another copy running?".
//
// On POSIX systems the name is bound as an abstract Unix socket ("@NAME"):
// the binding lives exactly as long as the socket, and the kernel drops it
// when the process ends for whatever reason, so a crashed copy never leaves
// a stale lock behind (a lock file would). The socket is close-on-exec, so a
// child that a tool starts does not keep the name alive after the tool has
// ended.
//
// On Windows it is the system's own named mutex (CreateMutexW, in the
// session's namespace), whose name the system likewise drops with the last
// handle, also after a crash; the handle is not inherited by children.
// "Another holder had it" is ERROR_ALREADY_EXISTS.
//
// OVERTA_LOCK_NAMESPACE=WORD binds "WORD/NAME" instead of "NAME". Only the
// tests set it (every test process takes a namespace of its own, see
// tests/support/TestLockNamespace.cpp): a test run then never blocks, or is
// blocked by, a station's real copy. Unset or empty, the programs take the
// plain name, exactly as shipped.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace overta::platform {

inline constexpr const char* kLockNamespaceVariable = "OVERTA_LOCK_NAMESPACE";

// The name bound for `name` in `lockNamespace` (empty: the name itself).
std::string BoundLockName(std::string_view name, std::string_view lockNamespace);

// The name bound for `name` in the process's OVERTA_LOCK_NAMESPACE.
std::string BoundLockName(std::string_view name);

class NamedMutex {
public:
    // Binds the name (inside OVERTA_LOCK_NAMESPACE when that is set).
    // AlreadyExisted() tells whether another holder had it.
    explicit NamedMutex(std::string name);
    ~NamedMutex();

    NamedMutex(const NamedMutex&) = delete;
    NamedMutex& operator=(const NamedMutex&) = delete;

    // Another holder (this process or another) had the name first; this
    // object holds nothing.
    bool AlreadyExisted() const { return alreadyExisted_; }

    // This object holds the name until it is destroyed.
    bool Held() const { return held_ != kNone; }

    // The system's error code (errno; GetLastError() on Windows) of a
    // failure other than "already existed" (0 when none). Like a failed
    // mutex creation on the desktop system, such a failure does not count as
    // "another copy is running".
    int Error() const { return error_; }

private:
    static constexpr std::intptr_t kNone = -1;

    std::string name_;
    // What holds the name: the socket (POSIX) or the mutex handle (Windows).
    std::intptr_t held_ = kNone;
    bool alreadyExisted_ = false;
    int error_ = 0;
};

}  // namespace overta::platform
