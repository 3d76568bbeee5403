/*
 * Turns a platform box request into a MessageBoxW call run inside the loop's system-modal wrapper,
 * and maps the system's result back to a BoxAnswer.
 */
#include "win32/Win32MessageBoxes.h"

#include "platform/win32/WideText.h"
#include "win32/Win32MessageLoop.h"

namespace overta::win32 {

using platform::BoxAnswer;
using platform::BoxButtons;
using platform::BoxIcon;

UINT MessageBoxStyle(BoxButtons buttons, BoxIcon icon) {
    // Any buttons other than YesNo give a single OK.
    UINT style = buttons == BoxButtons::YesNo ? MB_YESNO : MB_OK;
    switch (icon) {
        case BoxIcon::None: break;
        case BoxIcon::Error: style |= MB_ICONERROR; break;
        case BoxIcon::Warning: style |= MB_ICONWARNING; break;
        case BoxIcon::Information: style |= MB_ICONINFORMATION; break;
    }
    return style;
}

Win32MessageBoxes::Win32MessageBoxes(Win32MessageLoop& loop, std::function<HWND(platform::Window*)> ownerWindow)
    : loop_(loop), ownerWindow_(std::move(ownerWindow)) {}

BoxAnswer Win32MessageBoxes::Show(platform::Window* owner, std::string_view text, std::string_view caption,
                                  BoxButtons buttons, BoxIcon icon) {
    // The lookup is asked only for a box with an owner; with no owner or no lookup, the box is
    // unowned.
    const HWND ownerHandle = owner && ownerWindow_ ? ownerWindow_(owner) : nullptr;
    const std::wstring wideText = platform::Widen(text);
    const std::wstring wideCaption = platform::Widen(caption);
    int result = 0;
    const bool quit = loop_.RunSystemModal([&] {
        result = ::MessageBoxW(ownerHandle, wideText.c_str(), wideCaption.c_str(), MessageBoxStyle(buttons, icon));
    });
    // When a quit was pending, the box never ran and result stays 0: a Yes/No box then answers No,
    // and an OK box answers Ok.
    if (buttons == BoxButtons::Ok) return BoxAnswer::Ok;
    return !quit && result == IDYES ? BoxAnswer::Yes : BoxAnswer::No;
}

}  // namespace overta::win32
