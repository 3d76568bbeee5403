#include "platform/ProcessEnvironment.h"

#include <windows.h>

#include <cstdlib>

#include "platform/win32/WideText.h"

namespace overta::platform {

std::optional<std::string> EnvironmentValue(const char* name) {
    const std::wstring wideName = Widen(name);
    std::wstring value(256, L'\0');
    for (;;) {
        ::SetLastError(ERROR_SUCCESS);
        const DWORD length = ::GetEnvironmentVariableW(wideName.c_str(), value.data(), static_cast<DWORD>(value.size()));
        if (length == 0) {
            if (::GetLastError() == ERROR_ENVVAR_NOT_FOUND) return std::nullopt;
            return std::string();
        }
        if (length < value.size()) {
            value.resize(length);
            return Narrow(value);
        }
        value.resize(length);  // the size needed, terminating NUL included
    }
}

// Through the C runtime, which sets the system's copy as well: the
// runtime's own copy is what std::getenv reads.
bool SetEnvironmentValue(const char* name, const std::string& value) {
    return ::_wputenv((Widen(name) + L"=" + Widen(value)).c_str()) == 0;
}

bool UnsetEnvironmentValue(const char* name) { return ::_wputenv((Widen(name) + L"=").c_str()) == 0; }

std::uint32_t CurrentProcessId() { return static_cast<std::uint32_t>(::GetCurrentProcessId()); }

}  // namespace overta::platform
