/*
 * Shows the update page as a modeless property sheet and keeps its controls in step with the
 * page's view. The constructor creates the sheet hidden through SheetCallback, lets PageProcedure
 * record the page window, fits the sheet to the page and starts the ViewFollower. Open registers
 * the view as observer and key filter, then shows it once the loop runs. A change the follower
 * defers within a frame is finished by the sheet's trailing timer. The destructor undoes the
 * filter, timer and subclass before destroying the sheet.
 */
#include "win32/Win32PageView.h"

#include <commctrl.h>
#include <prsht.h>

#include <algorithm>

#include "platform/MessageLoop.h"
#include "platform/SystemClock.h"
#include "platform/win32/WideText.h"
#include "resources/UpdatePageTemplate.h"
#include "updater/page/UpdatePage.h"
#include "win32/Win32Banner.h"
#include "win32/ToolIcon.h"
#include "win32/Win32MessageLoop.h"

namespace overta::win32 {

using namespace page;

namespace {

// Identifies this subclass to both SetWindowSubclass and RemoveWindowSubclass, which must match.
constexpr UINT_PTR kSheetSubclassId = 129;
// The trailing follow of a change left behind within a frame.
constexpr UINT_PTR kTrailingTimer = 0x4F56;
// The sheet's Apply button.
constexpr int kApplyButton = 0x3021;

// The sheet is made hidden: it appears when the loop runs the page.
int CALLBACK SheetCallback(HWND, UINT message, LPARAM lParam) {
    // At PSCB_PRECREATE, lParam points at the sheet's dialog template in memory, so clearing the
    // style bit there creates the window hidden.
    if (message == PSCB_PRECREATE && lParam != 0) {
        auto* words = reinterpret_cast<WORD*>(lParam);
        // DLGTEMPLATEEX starts with version 1 and signature 0xFFFF; its style
        // is at byte 12. A DLGTEMPLATE starts with its style.
        auto* style = words[1] == 0xFFFF ? reinterpret_cast<DWORD*>(words + 6) : reinterpret_cast<DWORD*>(words);
        *style &= ~static_cast<DWORD>(WS_VISIBLE);
    }
    return 0;
}

// The sheet sizes itself for its page in the units of its own font, while
// the page's template says "System" 10, whose units are larger: the page
// would be cut. As the desktop's framework makes the sheet take the page's
// font, the sheet is grown here until its tab shows the whole page at the
// size the dialog manager gives the template in the page's own font; the
// buttons move with its bottom right corner.
void FitSheetToPage(HWND sheet, HWND page) {
    // Converts template units to pixels in the page's font, because MapDialogRect uses the font of
    // the window it is given.
    RECT pageSize{0, 0, OVERTA_PAGE_WIDTH, OVERTA_PAGE_HEIGHT};
    ::MapDialogRect(page, &pageSize);
    const HWND tab = PropSheet_GetTabControl(sheet);
    if (tab == nullptr) return;
    RECT tabRect{};
    ::GetWindowRect(tab, &tabRect);
    ::MapWindowPoints(nullptr, sheet, reinterpret_cast<POINT*>(&tabRect), 2);
    RECT needed = pageSize;
    // TRUE turns the display area the page needs into the tab window size that holds it.
    TabCtrl_AdjustRect(tab, TRUE, &needed);
    // The sheet only grows: a needed width of 420 against a tab of 400 gives dx 20, while a tab of
    // 450 gives 0.
    const int dx = std::max(0L, (needed.right - needed.left) - (tabRect.right - tabRect.left));
    const int dy = std::max(0L, (needed.bottom - needed.top) - (tabRect.bottom - tabRect.top));
    if (dx > 0 || dy > 0) {
        ::SetWindowPos(tab, nullptr, 0, 0, tabRect.right - tabRect.left + dx, tabRect.bottom - tabRect.top + dy,
                       SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        // Each button moves by the same growth, so it keeps its distance to the bottom right
        // corner; a button the sheet lacks is skipped.
        for (const int button : {IDOK, IDCANCEL, kApplyButton, IDHELP}) {
            const HWND control = ::GetDlgItem(sheet, button);
            if (control == nullptr) continue;
            RECT r{};
            ::GetWindowRect(control, &r);
            ::MapWindowPoints(nullptr, sheet, reinterpret_cast<POINT*>(&r), 2);
            ::SetWindowPos(control, nullptr, r.left + dx, r.top + dy, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        }
        RECT outer{};
        ::GetWindowRect(sheet, &outer);
        ::SetWindowPos(sheet, nullptr, 0, 0, outer.right - outer.left + dx, outer.bottom - outer.top + dy,
                       SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    // The page in the tab's display area, at the template's size.
    ::GetWindowRect(tab, &tabRect);
    ::MapWindowPoints(nullptr, sheet, reinterpret_cast<POINT*>(&tabRect), 2);
    // FALSE turns the tab's window rectangle back into its display area, where the page is placed.
    TabCtrl_AdjustRect(tab, FALSE, &tabRect);
    ::SetWindowPos(page, nullptr, tabRect.left, tabRect.top, pageSize.right, pageSize.bottom,
                   SWP_NOZORDER | SWP_NOACTIVATE);
}

}  // namespace

Win32PageView::Win32PageView(CUpdatePage& page, platform::MessageLoop& loop, std::chrono::milliseconds framePeriod)
    : updatePage_(page), loop_(loop), follower_(*this, framePeriod) {
    // Registers the control classes the template and the sheet use before any window is created.
    INITCOMMONCONTROLSEX controls{sizeof(controls), ICC_PROGRESS_CLASS | ICC_TAB_CLASSES | ICC_STANDARD_CLASSES};
    ::InitCommonControlsEx(&controls);

    PROPSHEETPAGEW sheetPage{};
    sheetPage.dwSize = sizeof(sheetPage);
    sheetPage.dwFlags = PSP_DEFAULT;
    sheetPage.hInstance = ::GetModuleHandleW(nullptr);
    sheetPage.pszTemplate = MAKEINTRESOURCEW(OVERTA_DIALOG_UPDATE_PAGE);
    sheetPage.pfnDlgProc = &PageProcedure;
    // Carries this object to PageProcedure, which reads it back in WM_INITDIALOG.
    sheetPage.lParam = reinterpret_cast<LPARAM>(this);

    PROPSHEETHEADERW header{};
    header.dwSize = sizeof(header);
    // PSH_MODELESS makes PropertySheetW return the sheet's window instead of running its own modal
    // loop; PSH_USECALLBACK routes the template through SheetCallback.
    header.dwFlags = PSH_PROPSHEETPAGE | PSH_MODELESS | PSH_USEHICON | PSH_NOCONTEXTHELP | PSH_USECALLBACK;
    header.hInstance = ::GetModuleHandleW(nullptr);
    header.hIcon = ToolIcon(SM_CXICON);
    header.pszCaption = L"";
    header.nPages = 1;
    header.ppsp = &sheetPage;
    header.pfnCallback = &SheetCallback;
    // page_ is set during this call, if the page receives WM_INITDIALOG.
    sheet_ = reinterpret_cast<HWND>(::PropertySheetW(&header));
    // Without both windows there is no subclass, banner or following; Show and the timer calls
    // check sheet_.
    if (sheet_ == nullptr || page_ == nullptr) return;
    SetToolIcons(sheet_);
    ::SetWindowSubclass(sheet_, &SheetProcedure, kSheetSubclassId, reinterpret_cast<DWORD_PTR>(this));
    FitSheetToPage(sheet_, page_);
    banner_ = std::make_unique<Win32Banner>(Control(OVERTA_IDC_BANNER));
    follower_.Follow(updatePage_.View(), platform::MonotonicMs());
}

std::unique_ptr<Win32PageView> Win32PageView::Open(CUpdatePage& page, Win32MessageLoop& loop) {
    auto window = std::make_unique<Win32PageView>(page, loop);
    // The filter holds a raw pointer to the view; the destructor removes it through filteringLoop_
    // and filterKey_, so the loop does not call into a destroyed view.
    page.View().AddObserver(window.get());
    window->filteringLoop_ = &loop;
    window->filterKey_ = loop.AddMessageFilter([shown = window.get()](MSG& message) { return shown->PreTranslate(message); });
    loop.WhenRunning([shown = window.get()] {
        // Brings the controls up to date before the sheet first appears.
        shown->FollowNow();
        shown->Show();
    });
    return window;
}

Win32PageView::~Win32PageView() {
    if (filteringLoop_ != nullptr) filteringLoop_->RemoveMessageFilter(filterKey_);
    // Puts the arrow back if the view left the wait cursor set.
    if (follower_.WaitCursorShown()) ::SetCursor(::LoadCursorW(nullptr, IDC_ARROW));
    // The banner goes before the sheet that holds the control it was given.
    banner_.reset();
    // The timer and subclass are removed before the window is destroyed, so no trailing tick or
    // subclass call reaches this object during destruction.
    if (sheet_ != nullptr) {
        ::KillTimer(sheet_, kTrailingTimer);
        ::RemoveWindowSubclass(sheet_, &SheetProcedure, kSheetSubclassId);
        ::DestroyWindow(sheet_);
    }
}

void Win32PageView::Show() {
    if (sheet_ == nullptr) return;
    ::ShowWindow(sheet_, SW_SHOW);
    ::UpdateWindow(sheet_);
}

void Win32PageView::OnViewChanged(const PageView& view) {
    // A change the follower defers arms the trailing timer for one frame; setting it again with
    // the same id restarts it.
    if (follower_.Changed(view, platform::MonotonicMs()) && sheet_ != nullptr) {
        ::SetTimer(sheet_, kTrailingTimer, static_cast<UINT>(follower_.FramePeriod().count()), nullptr);
    }
}

void Win32PageView::FollowNow() {
    if (sheet_ != nullptr) ::KillTimer(sheet_, kTrailingTimer);
    follower_.FollowNow(updatePage_.View(), platform::MonotonicMs());
}

bool Win32PageView::PreTranslate(MSG& message) {
    // Only messages for the sheet or its child windows are taken; the rest go on to later filters
    // or dispatch.
    if (sheet_ == nullptr || (message.hwnd != sheet_ && !::IsChild(sheet_, message.hwnd))) return false;
    if (message.message == WM_KEYDOWN || message.message == WM_SYSKEYDOWN) {
        const WPARAM key = message.wParam;
        // The virtual-key codes of the letter keys equal their uppercase ASCII letters, so the
        // cast yields 'A' to 'Z'.
        if (key >= 'A' && key <= 'Z') {
            // GetKeyState returns a negative SHORT, its high bit set, while the key is down.
            const bool ctrl = ::GetKeyState(VK_CONTROL) < 0;
            const bool alt = ::GetKeyState(VK_MENU) < 0;
            if (updatePage_.PreTranslateKeyDown(static_cast<char>(key), ctrl, alt)) return true;
        }
    }
    // Gives the sheet its dialog keys, such as Tab, Enter and Escape; a key the page took never
    // reaches this call.
    return PropSheet_IsDialogMessage(sheet_, &message) != FALSE;
}

void Win32PageView::RequestClose() { loop_.Quit(0); }

INT_PTR CALLBACK Win32PageView::PageProcedure(HWND window, UINT message, WPARAM, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        const auto* sheetPage = reinterpret_cast<const PROPSHEETPAGEW*>(lParam);
        auto* self = reinterpret_cast<Win32PageView*>(sheetPage->lParam);
        ::SetWindowLongPtrW(window, DWLP_USER, reinterpret_cast<LONG_PTR>(self));
        self->page_ = window;
        return TRUE;
    }
    auto* self = reinterpret_cast<Win32PageView*>(::GetWindowLongPtrW(window, DWLP_USER));
    // Messages that come before WM_INITDIALOG find no stored pointer and get default handling.
    if (self == nullptr) return FALSE;
    switch (message) {
        case WM_NOTIFY: {
            const auto* header = reinterpret_cast<const NMHDR*>(lParam);
            // OK, Cancel, Escape and the close box end the run; the sheet
            // stays until the page lets go of it.
            if (header->code == PSN_QUERYCANCEL) {
                // A TRUE message result refuses the cancel, so the sheet stays open and the loop's
                // quit ends the run instead.
                self->RequestClose();
                ::SetWindowLongPtrW(window, DWLP_MSGRESULT, TRUE);
                return TRUE;
            }
            if (header->code == PSN_APPLY) {
                self->RequestClose();
                ::SetWindowLongPtrW(window, DWLP_MSGRESULT, PSNRET_INVALID_NOCHANGEPAGE);
                return TRUE;
            }
            return FALSE;
        }
        case WM_SETCURSOR:
            if (!self->follower_.WaitCursorShown()) return FALSE;
            ::SetCursor(::LoadCursorW(nullptr, IDC_WAIT));
            ::SetWindowLongPtrW(window, DWLP_MSGRESULT, TRUE);
            return TRUE;
        default: return FALSE;
    }
}

LRESULT CALLBACK Win32PageView::SheetProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                               DWORD_PTR selfPointer) {
    auto* self = reinterpret_cast<Win32PageView*>(selfPointer);
    // FollowNow kills the trailing timer, so it fires only once per deferred change.
    if (message == WM_TIMER && wParam == kTrailingTimer) {
        self->FollowNow();
        return 0;
    }
    // The sheet's frame and buttons keep the wait cursor as well as the page.
    if (message == WM_SETCURSOR && self->follower_.WaitCursorShown()) {
        ::SetCursor(::LoadCursorW(nullptr, IDC_WAIT));
        return TRUE;
    }
    return ::DefSubclassProc(window, message, wParam, lParam);
}

void Win32PageView::ShowText(ControlId id, const std::string& text) {
    ::SetDlgItemTextW(page_, id, platform::Widen(text).c_str());
}

// The range is set first, so the new position is not clamped to the old range.
void Win32PageView::ShowBar(ControlId id, const ProgressBar& bar) {
    ::SendDlgItemMessageW(page_, id, PBM_SETRANGE32, static_cast<WPARAM>(bar.lower), bar.upper);
    ::SendDlgItemMessageW(page_, id, PBM_SETSTEP, static_cast<WPARAM>(bar.step), 0);
    ::SendDlgItemMessageW(page_, id, PBM_SETPOS, static_cast<WPARAM>(bar.position), 0);
}

void Win32PageView::ShowEnabled(ControlId id, bool enabled) { ::EnableWindow(Control(id), enabled ? TRUE : FALSE); }

void Win32PageView::ShowTitle(const std::string& title) { ::SetWindowTextW(sheet_, platform::Widen(title).c_str()); }

void Win32PageView::ShowTopMost(bool topMost) {
    // In place, and the frame redrawn.
    ::SetWindowPos(sheet_, topMost ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0,
                   SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_DRAWFRAME);
}

void Win32PageView::ShowBanner(const page::Banner& banner) {
    if (banner_) banner_->Show(banner);
}

void Win32PageView::ShowWaitCursor(bool waiting) {
    ::SetCursor(::LoadCursorW(nullptr, waiting ? IDC_WAIT : IDC_ARROW));
}

}  // namespace overta::win32
