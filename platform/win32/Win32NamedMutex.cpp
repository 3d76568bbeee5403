// The single-instance name as a Windows named mutex (see NamedMutex.h).
#include "platform/NamedMutex.h"

#include <windows.h>

#include "platform/win32/WideText.h"

namespace overta::platform {

NamedMutex::NamedMutex(std::string name) {
    // An empty name would make a mutex without a name, which nobody else
    // can find: refused as no name at all.
    if (name.empty()) {
        error_ = ERROR_INVALID_NAME;
        return;
    }
    name_ = BoundLockName(name);
    // Not inheritable (no security attributes): a child the tool starts
    // does not keep the name after the tool has ended.
    HANDLE mutex = ::CreateMutexW(nullptr, FALSE, Widen(name_).c_str());
    const DWORD error = ::GetLastError();
    if (mutex == nullptr) {
        error_ = static_cast<int>(error);
        return;
    }
    if (error == ERROR_ALREADY_EXISTS) {
        // The handle opens the other holder's mutex; this object holds nothing.
        ::CloseHandle(mutex);
        alreadyExisted_ = true;
        return;
    }
    held_ = reinterpret_cast<std::intptr_t>(mutex);
}

NamedMutex::~NamedMutex() {
    if (held_ != kNone) {
        ::CloseHandle(reinterpret_cast<HANDLE>(held_));
    }
}

}  // namespace overta::platform
