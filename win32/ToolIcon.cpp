/*
 * Loads the tool's icon resource at the system's icon sizes and sets it as a window's small and
 * big icon.
 */
#include "win32/ToolIcon.h"

#include "resources/UpdatePageTemplate.h"

namespace overta::win32 {

HICON ToolIcon(int sizeMetric) {
    const int size = ::GetSystemMetrics(sizeMetric);
    // The metric gives one side, and the icon is square. LR_SHARED leaves the icon to the system,
    // so callers never destroy it.
    return static_cast<HICON>(::LoadImageW(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(OVERTA_ICON_TOOL), IMAGE_ICON,
                                           size, size, LR_SHARED));
}

void SetToolIcons(HWND window) {
    ::SendMessageW(window, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(ToolIcon(SM_CXSMICON)));
    ::SendMessageW(window, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(ToolIcon(SM_CXICON)));
}

}  // namespace overta::win32
