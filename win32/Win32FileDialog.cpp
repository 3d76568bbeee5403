/*
 * Shows the system's open-file dialog inside the message loop's system-modal runner and returns
 * the chosen path as narrow text.
 */
#include "win32/Win32FileDialog.h"

#include <commdlg.h>

#include <vector>

#include "platform/win32/WideText.h"
#include "win32/Win32MessageLoop.h"

namespace overta::win32 {

// Builds the list GetOpenFileNameW expects: each pair adds name, NUL, pattern, NUL, and one more
// NUL ends the list. For one pair the text is name\0pattern\0\0.
std::wstring OpenFileFilter(std::string_view filter) {
    std::wstring list;
    for (const auto& [name, pattern] : platform::FilterPairs(filter)) {
        list += platform::Widen(name);
        list += L'\0';
        list += platform::Widen(pattern);
        list += L'\0';
    }
    list += L'\0';
    return list;
}

Win32FileDialog::Win32FileDialog(Win32MessageLoop& loop, std::function<HWND(platform::Window*)> ownerWindow)
    : loop_(loop), ownerWindow_(std::move(ownerWindow)) {}

std::optional<std::string> Win32FileDialog::OpenFile(const platform::FileDialogRequest& request) {
    const std::wstring filter = OpenFileFilter(request.filter);
    std::vector<wchar_t> name(kMaxPath, L'\0');
    const std::wstring initial = platform::Widen(request.initialName);
    // At most size - 1 characters are copied, so the buffer keeps a terminating NUL and a longer
    // name is cut.
    initial.copy(name.data(), std::min(initial.size(), name.size() - 1));

    OPENFILENAMEW dialog{};
    dialog.lStructSize = sizeof(dialog);
    // The dialog has an owner only when the request names a window and a mapping was given.
    dialog.hwndOwner = request.owner && ownerWindow_ ? ownerWindow_(request.owner) : nullptr;
    dialog.lpstrFilter = filter.c_str();
    dialog.nFilterIndex = 1;
    dialog.lpstrFile = name.data();
    dialog.nMaxFile = static_cast<DWORD>(name.size());
    dialog.Flags = OFN_EXPLORER | OFN_HIDEREADONLY | OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_NOCHANGEDIR;
    BOOL chosen = FALSE;
    const bool quit = loop_.RunSystemModal([&] { chosen = ::GetOpenFileNameW(&dialog); });
    // A quit during the dialog, or a cancel, gives no path.
    if (quit || !chosen) return std::nullopt;
    return platform::Narrow(name.data());
}

}  // namespace overta::win32
