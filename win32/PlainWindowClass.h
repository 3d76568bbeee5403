// The window class the tools' own top-level windows are registered with
// (the disclaimer's, the uniformity tool's popup): redrawn on horizontal and
// vertical resizing, the system's application icon (large and small), the
// arrow cursor, a white background, no menu.
#pragma once

#include <windows.h>

namespace overta::win32 {

// Registers the class once per program; a second registration of the same
// name (a window shown again) leaves the first in place.
void RegisterPlainWindowClass(const wchar_t* name, WNDPROC procedure);

}  // namespace overta::win32
