#include "platform/SystemVersion.h"

#include <windows.h>

namespace overta::platform {

namespace {

// ntdll's own declaration (the development kit's header, which MinGW keeps
// apart): RtlGetVersion fills an OSVERSIONINFOW and returns an NTSTATUS.
using RtlGetVersionCall = LONG(WINAPI*)(OSVERSIONINFOW*);

}  // namespace

// RtlGetVersion, because GetVersionExW answers 6.2 to every program whose
// manifest does not name the newer systems.
SystemVersion OperatingSystemVersion() {
    const HMODULE ntdll = ::GetModuleHandleW(L"ntdll.dll");
    const auto rtlGetVersion =
        ntdll != nullptr ? reinterpret_cast<RtlGetVersionCall>(
                               reinterpret_cast<void*>(::GetProcAddress(ntdll, "RtlGetVersion")))
                         : nullptr;
    OSVERSIONINFOW info{};
    info.dwOSVersionInfoSize = sizeof info;
    if (rtlGetVersion == nullptr || rtlGetVersion(&info) != 0) return SystemVersion{};
    return SystemVersion{static_cast<unsigned>(info.dwMajorVersion), static_cast<unsigned>(info.dwMinorVersion)};
}

}  // namespace overta::platform
