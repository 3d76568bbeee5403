// What the Windows window tests look at: a window's class, text and place,
// a colour as the failure messages show it, and the thread's messages handed
// out for a while. The screen itself: ScreenPhoto.h.
#pragma once

#include <windows.h>

#include <string>

#include "platform/Rgb.h"
#include "platform/win32/WideText.h"

namespace overta::win32::test {

inline std::string ClassOf(HWND window) {
    wchar_t name[256] = {};
    ::GetClassNameW(window, name, 256);
    return platform::Narrow(name);
}

inline std::string TextOf(HWND window) {
    wchar_t text[4096] = {};
    ::GetWindowTextW(window, text, 4096);
    return platform::Narrow(text);
}

inline std::string Shown(const platform::Rgb& rgb) {
    return "(" + std::to_string(rgb.red) + ", " + std::to_string(rgb.green) + ", " + std::to_string(rgb.blue) + ")";
}

// Dispatches the thread's messages for periodMs (what makes windows paint).
inline void PumpFor(DWORD periodMs) {
    const DWORD start = ::GetTickCount();
    do {
        MSG message;
        while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            ::TranslateMessage(&message);
            ::DispatchMessageW(&message);
        }
        ::Sleep(5);
    } while (::GetTickCount() - start < periodMs);
}

// A window's rectangle on the screen.
inline RECT ScreenRect(HWND window) {
    RECT r{};
    ::GetWindowRect(window, &r);
    return r;
}

}  // namespace overta::win32::test
