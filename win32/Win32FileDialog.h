// The open-file dialog as the system's own (GetOpenFileNameW): the filter's
// pairs as the dialog's list of file types, exactly as written and in their
// order (so "*.66p" is an entry's display name where the filter says so),
// the initial name in the name field (its wildcards filter the list, as the
// system does with them), owned by the page's window, the read-only box
// hidden, existing files only. While it is open the loop's timers tick on
// (Win32MessageLoop::RunSystemModal); a quit request closes it as cancelled.
//
// The default-extension text the page passes ("oVerta Firmware Image") is
// not an extension; only existing files can be chosen, so none is added
// (the window front end of Linux does the same).
#pragma once

#include <windows.h>

#include <functional>
#include <string>

#include "platform/FileDialog.h"

namespace overta::win32 {

class Win32MessageLoop;

// The filter text ("name|pattern|...||") as the dialog takes it: each
// name and pattern ended by a NUL, the list by a second one.
std::wstring OpenFileFilter(std::string_view filter);

class Win32FileDialog final : public platform::FileDialog {
public:
    // The longest path the dialog can give back, in UTF-16 units.
    static constexpr std::size_t kMaxPath = 32768;

    Win32FileDialog(Win32MessageLoop& loop, std::function<HWND(platform::Window*)> ownerWindow);
    std::optional<std::string> OpenFile(const platform::FileDialogRequest& request) override;

private:
    Win32MessageLoop& loop_;
    std::function<HWND(platform::Window*)> ownerWindow_;
};

}  // namespace overta::win32
