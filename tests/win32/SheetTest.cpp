// The update page's property sheet on Windows, following a page on virtual
// time with a simulated controller: the sheet the system builds (one page
// "Update" from template 129 at the size its font gives, OK, Cancel, a
// disabled Apply, no Help, the tool's icon), the texts after identification,
// the bars and the banner during an update, the keys through the page's
// pre-translation, top-most, the wait cursor and closing.
#include <gtest/gtest.h>

#include <windows.h>

#include <commctrl.h>
#include <prsht.h>

#include <set>

#include "resources/UpdatePageTemplate.h"
#include "tests/page/UpdateRunFixture.h"
#include "tests/support/LoopRun.h"
#include "tests/win32/ScreenPhoto.h"
#include "tests/win32/WindowChecks.h"
#include "updater/page/PageTemplate.h"
#include "win32/Win32Banner.h"
#include "win32/Win32PageView.h"

namespace overta::page::testing {
namespace {

using win32::Win32PageView;
using win32::test::ClassOf;
using win32::test::TextOf;

std::string Shown(const Win32PageView& window, int id) { return TextOf(window.Control(id)); }

class SheetTest : public UpdateRunFixture {
protected:
    std::unique_ptr<Win32PageView> Attach(CUpdatePage& page, platform::MessageLoop& loop) {
        // Following every change at once, so each change can be checked.
        auto window = std::make_unique<Win32PageView>(page, loop, std::chrono::milliseconds(0));
        page.View().AddObserver(window.get());
        window->Show();
        return window;
    }
};

TEST_F(SheetTest, TheSystemBuildsTheSheetFromTemplate129AndTheControlsShowThePagesTexts) {
    AddController("6810");
    CUpdatePage& page = StartPageQuietly({"-dwp0"});
    auto window = Attach(page, loop_);
    const HWND sheet = window->Sheet();
    ASSERT_NE(sheet, nullptr);
    ASSERT_NE(window->Page(), nullptr);
    EXPECT_EQ(TextOf(sheet), "oVertaUpdate v2.3.2.7 For ZK-Demo (KVC6810)");
    EXPECT_NE(::SendMessageW(sheet, WM_GETICON, ICON_BIG, 0), 0);
    EXPECT_NE(::SendMessageW(sheet, WM_GETICON, ICON_SMALL, 0), 0);
    EXPECT_EQ(::GetWindowLongW(sheet, GWL_EXSTYLE) & WS_EX_CONTEXTHELP, 0) << "no help";

    // The buttons of a sheet: OK, Cancel, a disabled Apply, no Help.
    const struct {
        int id;
        bool visible;
        bool enabled;
    } buttons[] = {{IDOK, true, true}, {IDCANCEL, true, true}, {0x3021, true, false}, {IDHELP, false, false}};
    for (const auto& b : buttons) {
        SCOPED_TRACE(b.id);
        const HWND button = ::GetDlgItem(sheet, b.id);
        EXPECT_EQ(button != nullptr && ::IsWindowVisible(button), b.visible);
        if (b.visible) EXPECT_EQ(::IsWindowEnabled(button) != FALSE, b.enabled);
    }
    // The one tab, "Update".
    const HWND tab = PropSheet_GetTabControl(sheet);
    ASSERT_NE(tab, nullptr);
    EXPECT_EQ(TabCtrl_GetItemCount(tab), 1);
    wchar_t tabText[64] = {};
    TCITEMW item{};
    item.mask = TCIF_TEXT;
    item.pszText = tabText;
    item.cchTextMax = 64;
    TabCtrl_GetItem(tab, 0, &item);
    EXPECT_EQ(std::wstring(tabText), L"Update");

    // The page at the size the dialog manager gives 284 x 164 units in the
    // page's own font, whole inside the sheet's tab.
    RECT units{0, 0, OVERTA_PAGE_WIDTH, OVERTA_PAGE_HEIGHT};
    ::MapDialogRect(window->Page(), &units);
    RECT page_{};
    ::GetClientRect(window->Page(), &page_);
    EXPECT_EQ(page_.right, units.right);
    EXPECT_EQ(page_.bottom, units.bottom);
    RECT shownPage = win32::test::ScreenRect(window->Page());
    RECT tabArea = win32::test::ScreenRect(tab);
    TabCtrl_AdjustRect(tab, FALSE, &tabArea);
    EXPECT_GE(shownPage.left, tabArea.left);
    EXPECT_GE(shownPage.top, tabArea.top);
    EXPECT_LE(shownPage.right, tabArea.right);
    EXPECT_LE(shownPage.bottom, tabArea.bottom);

    // Every control of the table, with its class and visibility.
    for (const TemplateItem& control : PageTemplate()) {
        if (control.id == kNoControlId) continue;
        SCOPED_TRACE(control.id);
        const HWND handle = window->Control(control.id);
        ASSERT_NE(handle, nullptr);
        EXPECT_EQ(::IsWindowVisible(handle) != FALSE, control.visible);
        const std::string className = ClassOf(handle);
        switch (control.kind) {
            case ItemKind::Bar:
            case ItemKind::SmoothBar: EXPECT_EQ(className, "msctls_progress32"); break;
            case ItemKind::Button: EXPECT_EQ(className, "Button"); break;
            default: EXPECT_EQ(className, "Static"); break;
        }
    }
    const PageView& view = page.View();
    for (const ControlId id : kTextControls) EXPECT_EQ(Shown(*window, id), view.Text(id)) << id;
    EXPECT_EQ(Shown(*window, kIdcType), "KV8350");
    EXPECT_EQ(Shown(*window, kIdcModel), "P6810-8350");
    EXPECT_EQ(Shown(*window, kIdcVersion), "5.12");

    // The banner, blue with the status, on the screen where control 1027 is.
    page.PaintResultBanner();
    win32::test::PumpFor(200);
    const RECT banner = win32::test::ScreenRect(window->Control(kIdcBanner));
    const win32::test::ScreenPhoto screen;
    for (const POINT at : {POINT{banner.left + 1, banner.top + 1}, POINT{banner.right - 2, banner.bottom - 2}})
        EXPECT_TRUE(screen.At(at.x, at.y) == (platform::Rgb{0, 0, 255})) << win32::test::Shown(screen.At(at.x, at.y));
}

TEST_F(SheetTest, DuringAnUpdateTheBarsFollowThePageAndHiddenControlsStayHidden) {
    auto run = Prepare("6810", ".681p");
    auto window = Attach(*run->page, run->loop);
    std::set<int> downloadPositions;
    int mismatches = 0;
    std::set<int> hiddenShown;
    struct Checker final : PageViewObserver {
        std::function<void(const PageView&)> check;
        void OnViewChanged(const PageView& view) override { check(view); }
    } checker;
    checker.check = [&](const PageView& view) {
        const HWND download = window->Control(kIdcDownloadBar);
        const ProgressBar& bar = view.Progress(kIdcDownloadBar);
        const int lower = static_cast<int>(::SendMessageW(download, PBM_GETRANGE, TRUE, 0));
        const int upper = static_cast<int>(::SendMessageW(download, PBM_GETRANGE, FALSE, 0));
        const int position = static_cast<int>(::SendMessageW(download, PBM_GETPOS, 0, 0));
        if (lower != bar.lower || upper != bar.upper) ++mismatches;
        if (bar.position >= bar.lower && bar.position <= bar.upper && position != bar.position) ++mismatches;
        if (upper != 100) downloadPositions.insert(position);
        for (const TemplateItem& item : PageTemplate())
            if (!item.visible && item.id != kNoControlId && ::IsWindowVisible(window->Control(item.id)))
                hiddenShown.insert(item.id);
    };
    run->page->View().AddObserver(&checker);
    EXPECT_EQ(overta::testing::RunToQuit(run->loop), 1) << "awaited: the update's end";
    run->page->View().RemoveObserver(&checker);
    EXPECT_EQ(mismatches, 0);
    EXPECT_GT(downloadPositions.size(), 2u) << "the download bar moved through the download";
    EXPECT_TRUE(hiddenShown.empty());
    EXPECT_EQ(Shown(*window, kIdcDownloadPercent), run->page->View().Text(kIdcDownloadPercent));
}

TEST_F(SheetTest, KeysWaitCursorAndTopMostFollowThePageAndClosingAsksTheLoopToQuit) {
    AddController("6810");
    CUpdatePage& page = StartPageQuietly({"-dwp0"});
    auto window = Attach(page, loop_);
    const HWND focus = window->Control(kIdcType);
    BYTE keys[256] = {};
    const auto press = [&](WPARAM key, bool ctrlAlt) {
        keys[VK_CONTROL] = keys[VK_MENU] = ctrlAlt ? 0x80 : 0;
        ::SetKeyboardState(keys);
        MSG message{focus, WM_KEYDOWN, key, 0, 0, {}};
        return window->PreTranslate(message);
    };
    press('U', true);
    EXPECT_TRUE(page.View().IsEnabled(kIdcLoadImage)) << "Ctrl+Alt+U enables Load Image";
    EXPECT_TRUE(::IsWindowEnabled(window->Control(kIdcLoadImage)));
    press('L', true);
    EXPECT_FALSE(page.View().IsEnabled(kIdcLoadImage)) << "Ctrl+Alt+L disables it";
    press('U', false);
    EXPECT_FALSE(page.View().IsEnabled(kIdcLoadImage)) << "U alone is no command";
    EXPECT_TRUE(HasDebugLine("[oVertaUpdate] Ctrl + Alt + U\r\n"));
    EXPECT_TRUE(HasDebugLine("[oVertaUpdate] Ctrl + Alt + L\r\n"));
    keys[VK_CONTROL] = keys[VK_MENU] = 0;
    ::SetKeyboardState(keys);

    // The wait cursor while the page shows it, nested uses counted; the
    // sheet keeps it over its controls.
    const HCURSOR wait = ::LoadCursorW(nullptr, IDC_WAIT);
    page.View().BeginWaitCursor();
    page.View().BeginWaitCursor();
    EXPECT_EQ(::GetCursor(), wait);
    ::SetCursor(::LoadCursorW(nullptr, IDC_ARROW));
    ::SendMessageW(window->Control(kIdcType), WM_SETCURSOR, reinterpret_cast<WPARAM>(window->Control(kIdcType)),
                   MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
    EXPECT_EQ(::GetCursor(), wait) << "over a control of the page";
    page.View().EndWaitCursor();
    EXPECT_EQ(::GetCursor(), wait) << "one use still open";
    page.View().EndWaitCursor();
    EXPECT_NE(::GetCursor(), wait);

    // Top-most follows the view.
    EXPECT_EQ(::GetWindowLongW(window->Sheet(), GWL_EXSTYLE) & WS_EX_TOPMOST, 0);
    page.View().SetTopMost(true);
    EXPECT_NE(::GetWindowLongW(window->Sheet(), GWL_EXSTYLE) & WS_EX_TOPMOST, 0);

    // Cancel (as the close box and Escape) asks the loop to quit with 0; the
    // sheet stays until the page lets go of it.
    PropSheet_PressButton(window->Sheet(), PSBTN_CANCEL);
    win32::test::PumpFor(100);
    EXPECT_TRUE(::IsWindowVisible(window->Sheet()));
    EXPECT_EQ(overta::testing::RunToQuit(loop_), 0) << "awaited: the quit request of the close";
    PropSheet_PressButton(window->Sheet(), PSBTN_OK);
    win32::test::PumpFor(100);
    EXPECT_TRUE(::IsWindowVisible(window->Sheet()));
    EXPECT_EQ(overta::testing::RunToQuit(loop_), 0) << "awaited: the quit request of OK";
}

}  // namespace
}  // namespace overta::page::testing
