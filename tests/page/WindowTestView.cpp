// page_tests_window: the window's view (offscreen) follows every page, and
// when the page lets go it must show exactly the page's view: every text in
// its control, every bar's range and position, the buttons' states, the
// title, the banner, and no hidden control shown.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QProgressBar>

#include <cstdlib>
#include <optional>

#include "gui/GuiBanner.h"
#include "gui/GuiFonts.h"
#include "gui/GuiPageView.h"
#include "platform/VirtualTimeMessageLoop.h"
#include "tests/page/TestView.h"

namespace overta::page::testing {

namespace {

QApplication& Application() {
    static int argc = 1;
    static char name[] = "page_tests_window";
    static char* argv[] = {name, nullptr};
    // Made on first use, on the offscreen platform, and kept to the end.
    static const bool platformSet = setenv("QT_QPA_PLATFORM", "offscreen", 1) == 0;
    static QApplication app(argc, argv);
    static const bool fontsSet = (gui::InstallFontSubstitutes(), true);
    (void)platformSet, (void)fontsSet;
    return app;
}

// The banner's fill for each colour of the page's view: blue (0, 0, 255)
// with the status, green (0, 128, 0) and red (255, 0, 0) with the verify
// outcome; none when the banner is not filled.
std::optional<QColor> ExpectedFill(BannerColour colour) {
    switch (colour) {
        case BannerColour::Blue: return QColor(0, 0, 255);
        case BannerColour::Green: return QColor(0, 128, 0);
        case BannerColour::Red: return QColor(255, 0, 0);
        case BannerColour::None: break;
    }
    return std::nullopt;
}

class WindowTestView final : public TestView {
public:
    explicit WindowTestView(CUpdatePage& page) : page_(page) {
        Application();
        // Only a close of the window would reach this loop, and no case
        // closes it; the page runs on the test's own loop.
        static platform::VirtualTimeMessageLoop unused;
        window_ = std::make_unique<gui::GuiPageView>(page_, unused);
        page_.View().AddObserver(window_.get());
        window_->show();
    }
    ~WindowTestView() override {
        page_.View().RemoveObserver(window_.get());
        window_->FollowNow();  // the last frame's changes
        const PageView& view = page_.View();
        for (const ControlId id : kTextControls) {
            const auto* label = qobject_cast<QLabel*>(window_->Control(id));
            if (label == nullptr) {
                ADD_FAILURE() << "no text control " << id;
                continue;
            }
            EXPECT_EQ(label->text().toStdString(), view.Text(id)) << id;
            EXPECT_EQ(label->isVisible(), view.IsVisible(id)) << id;
        }
        for (const ControlId id : {kIdcEraseBar, kIdcDownloadBar, kIdcWaitBar}) {
            const auto* bar = static_cast<QProgressBar*>(window_->Control(id));
            const ProgressBar& shown = view.Progress(id);
            EXPECT_EQ(bar->minimum(), shown.lower) << id;
            EXPECT_EQ(bar->maximum(), shown.upper) << id;
            if (shown.lower <= shown.position && shown.position <= shown.upper) {
                EXPECT_EQ(bar->value(), shown.position) << id;
            }
        }
        for (const ControlId id : {kIdcLoadImage, kIdcGo, kIdcVerify, kIdcErase}) {
            EXPECT_EQ(window_->Control(id)->isEnabled(), view.IsEnabled(id)) << id;
            EXPECT_FALSE(window_->Control(id)->isVisible()) << id;
        }
        EXPECT_EQ(window_->windowTitle().toStdString(), view.Title());
        if (const auto fill = ExpectedFill(view.GetBanner().colour)) {
            const QImage& banner = window_->Banner().Image();
            EXPECT_EQ(banner.pixelColor(1, 1), *fill);
        }
        window_.reset();
    }

private:
    CUpdatePage& page_;
    std::unique_ptr<gui::GuiPageView> window_;
};

}  // namespace

std::unique_ptr<TestView> AttachTestView(CUpdatePage& page) { return std::make_unique<WindowTestView>(page); }

}  // namespace overta::page::testing
