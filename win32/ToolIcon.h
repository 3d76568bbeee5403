// The tools' icon 128 from the program's resources, as the windows show it.
#pragma once

#include <windows.h>

namespace overta::win32 {

// Icon 128 at the system's size for the metric (SM_CXICON, SM_CXSMICON);
// shared by the system, never destroyed. nullptr in a program without it.
HICON ToolIcon(int sizeMetric);

// Makes icon 128 the window's small and big icon.
void SetToolIcons(HWND window);

}  // namespace overta::win32
