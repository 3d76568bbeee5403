// Message boxes as the system's own (MessageBoxW): caption, text, icon and
// OK or Yes/No, owned by the owner's window (the sheet) or by none. The text
// is shown as given: its CR LF line breaks are the system's own. While a box
// is open the loop's timers tick and its posted messages arrive
// (Win32MessageLoop::RunSystemModal). A box that a quit request closes
// answers No to a question and OK to a notice.
#pragma once

#include <windows.h>

#include <functional>

#include "platform/MessageBoxes.h"

namespace overta::win32 {

class Win32MessageLoop;

// The MessageBoxW style of a box: its buttons and icon.
UINT MessageBoxStyle(platform::BoxButtons buttons, platform::BoxIcon icon);

class Win32MessageBoxes final : public platform::MessageBoxes {
public:
    // ownerWindow: the window that shows the owner, nullptr when it has none.
    Win32MessageBoxes(Win32MessageLoop& loop, std::function<HWND(platform::Window*)> ownerWindow);

    platform::BoxAnswer Show(platform::Window* owner, std::string_view text, std::string_view caption,
                             platform::BoxButtons buttons, platform::BoxIcon icon) override;

private:
    Win32MessageLoop& loop_;
    std::function<HWND(platform::Window*)> ownerWindow_;
};

}  // namespace overta::win32
