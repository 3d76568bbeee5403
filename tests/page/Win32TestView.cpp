// page_tests_win32: the system's property sheet follows every page, and
// when the page lets go it must show exactly the page's view: every text in
// its control, every bar's range and position, the buttons' states, the
// title, the banner, and no hidden control shown.
#include <gtest/gtest.h>

#include <windows.h>

#include <commctrl.h>

#include "platform/VirtualTimeMessageLoop.h"
#include "tests/page/TestView.h"
#include "tests/win32/WindowChecks.h"
#include "win32/Win32Banner.h"
#include "win32/Win32PageView.h"

namespace overta::page::testing {

namespace {


class Win32TestView final : public TestView {
public:
    explicit Win32TestView(CUpdatePage& page) : page_(page) {
        // Only a close of the sheet would reach this loop, and no case
        // closes it; the page runs on the test's own loop.
        static platform::VirtualTimeMessageLoop unused;
        window_ = std::make_unique<win32::Win32PageView>(page_, unused);
        page_.View().AddObserver(window_.get());
        window_->Show();
    }
    ~Win32TestView() override {
        page_.View().RemoveObserver(window_.get());
        window_->FollowNow();  // the last frame's changes
        const PageView& view = page_.View();
        for (const ControlId id : kTextControls) {
            const HWND control = window_->Control(id);
            if (control == nullptr) {
                ADD_FAILURE() << "no text control " << id;
                continue;
            }
            EXPECT_EQ(win32::test::TextOf(control), view.Text(id)) << id;
            EXPECT_EQ(::IsWindowVisible(control) != FALSE, view.IsVisible(id)) << id;
        }
        for (const ControlId id : {kIdcEraseBar, kIdcDownloadBar, kIdcWaitBar}) {
            const HWND bar = window_->Control(id);
            const ProgressBar& shown = view.Progress(id);
            EXPECT_EQ(static_cast<int>(::SendMessageW(bar, PBM_GETRANGE, TRUE, 0)), shown.lower) << id;
            EXPECT_EQ(static_cast<int>(::SendMessageW(bar, PBM_GETRANGE, FALSE, 0)), shown.upper) << id;
            if (shown.lower <= shown.position && shown.position <= shown.upper) {
                EXPECT_EQ(static_cast<int>(::SendMessageW(bar, PBM_GETPOS, 0, 0)), shown.position) << id;
            }
        }
        for (const ControlId id : {kIdcLoadImage, kIdcGo, kIdcVerify, kIdcErase}) {
            EXPECT_EQ(::IsWindowEnabled(window_->Control(id)) != FALSE, view.IsEnabled(id)) << id;
            EXPECT_FALSE(::IsWindowVisible(window_->Control(id))) << id;
        }
        EXPECT_EQ(win32::test::TextOf(window_->Sheet()), view.Title());
        if (const auto fill = BannerFill(view.GetBanner().colour)) {
            EXPECT_TRUE(window_->Banner().Picture().Pixel(1, 1) == *fill);
        }
        window_.reset();
    }

private:
    CUpdatePage& page_;
    std::unique_ptr<win32::Win32PageView> window_;
};

}  // namespace

std::unique_ptr<TestView> AttachTestView(CUpdatePage& page) { return std::make_unique<Win32TestView>(page); }

}  // namespace overta::page::testing
