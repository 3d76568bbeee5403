// The update page as the system's own property sheet: PropertySheetW with
// the one page "Update" that the dialog manager builds from dialog template
// 129 in the program's resources, the tools' icon 128 (small and big), OK,
// Cancel and a disabled Apply (a page that never marks itself changed), no
// Help. It follows the page's view (ViewFollower: once per frame, only what
// changed; the texts go towards the controls only and are never read back):
// texts, bars, which buttons are enabled, the title, always-on-top, the
// banner (Win32Banner) and the wait cursor.
//
// The sheet is modal the way the page's run is: the tool's message loop runs
// it until a quit request, as the sheet's own modal loop would, so the
// loop's order of delivery holds and the keys pass the page's
// pre-translation (Ctrl+Alt+L, Ctrl+Alt+U) and then the sheet's dialog
// keys. It is made hidden and appears as the loop begins to run the page,
// after the page's start sequence; a start that asked to quit leaves it
// unseen. Closing it (its close box, OK, Cancel, Escape) asks the loop to
// quit with 0; the window goes when the page lets go of it.
#pragma once

#include <windows.h>

#include <chrono>
#include <memory>
#include <string>

#include "updater/page/PageView.h"
#include "updater/page/ViewFollower.h"

namespace overta::platform {
class MessageLoop;
}
namespace overta::page {
class CUpdatePage;
}

namespace overta::win32 {

class Win32Banner;
class Win32MessageLoop;

class Win32PageView final : public page::PageViewObserver, private page::FollowingWindow {
public:
    static constexpr std::chrono::milliseconds kFramePeriod = page::ViewFollower::kFramePeriod;

    // Makes the sheet, hidden. framePeriod 0: follow every change at once.
    // `loop` hears the close request.
    Win32PageView(page::CUpdatePage& page, platform::MessageLoop& loop,
                  std::chrono::milliseconds framePeriod = kFramePeriod);
    ~Win32PageView() override;
    Win32PageView(const Win32PageView&) = delete;
    Win32PageView& operator=(const Win32PageView&) = delete;

    // The sheet as the program makes it: following the page's view, its keys
    // going through the page's pre-translation, shown when the loop begins
    // to run the page.
    static std::unique_ptr<Win32PageView> Open(page::CUpdatePage& page, Win32MessageLoop& loop);

    void OnViewChanged(const page::PageView& view) override;
    // Shows what the view holds now, if anything is still to be shown.
    void FollowNow();
    void Show();

    // The page's pre-translation and the sheet's dialog keys: true when the
    // message was handled.
    bool PreTranslate(MSG& message);

    HWND Sheet() const { return sheet_; }
    HWND Page() const { return page_; }
    HWND Control(int id) const { return ::GetDlgItem(page_, id); }
    const Win32Banner& Banner() const { return *banner_; }
    int ControlUpdates() const { return follower_.Updates(); }

private:
    static INT_PTR CALLBACK PageProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    static LRESULT CALLBACK SheetProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR id,
                                           DWORD_PTR self);
    void RequestClose();

    void ShowText(page::ControlId id, const std::string& text) override;
    void ShowBar(page::ControlId id, const page::ProgressBar& bar) override;
    void ShowEnabled(page::ControlId id, bool enabled) override;
    void ShowTitle(const std::string& title) override;
    void ShowTopMost(bool topMost) override;
    void ShowBanner(const page::Banner& banner) override;
    void ShowWaitCursor(bool waiting) override;

    page::CUpdatePage& updatePage_;
    platform::MessageLoop& loop_;
    HWND sheet_ = nullptr;
    HWND page_ = nullptr;
    std::unique_ptr<Win32Banner> banner_;
    page::ViewFollower follower_;
    Win32MessageLoop* filteringLoop_ = nullptr;
    int filterKey_ = 0;
};

}  // namespace overta::win32
