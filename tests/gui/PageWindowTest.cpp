// The update page's window (offscreen) following a page on virtual time
// with a simulated controller: the texts after identification, the bars
// during an update, the banner, the hidden controls, the keys, the wait
// cursor, and the picture of a download in progress.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QProgressBar>
#include <QScreen>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <cstdlib>
#include <set>

#include "gui/DialogUnits.h"
#include "gui/GuiBanner.h"
#include "gui/GuiMessageBoxes.h"
#include "gui/GuiMessageLoop.h"
#include "gui/GuiPageView.h"
#include "tests/gui/ImageChecks.h"
#include "tests/gui/WhenShown.h"
#include "tests/support/LoopRun.h"
#include "tests/page/UpdateRunFixture.h"

namespace overta::page::testing {
namespace {

using gui::GuiPageView;

QString Shown(const GuiPageView& window, int id) {
    const auto* label = qobject_cast<QLabel*>(window.Control(id));
    return label ? label->text() : QString("(no label %1)").arg(id);
}

// Looks at the window after every change of the page's view (it observes
// after the window, so the window has already followed).
class WindowChecker final : public PageViewObserver {
public:
    explicit WindowChecker(GuiPageView& window) : window_(window) {}
    void OnViewChanged(const PageView& view) override {
        ++changes;
        for (const auto& item : page::PageTemplate()) {
            if (item.visible || item.id == page::kNoControlId) continue;
            if (window_.Control(item.id)->isVisible()) hiddenShown.insert(item.id);
        }
        const auto* download = static_cast<const QProgressBar*>(window_.Control(kIdcDownloadBar));
        const ProgressBar& bar = view.Progress(kIdcDownloadBar);
        if (download->minimum() != bar.lower || download->maximum() != bar.upper) ++barMismatches;
        if (bar.position >= bar.lower && bar.position <= bar.upper && download->value() != bar.position)
            ++barMismatches;
        downloadUppers.insert(download->maximum());
        if (download->maximum() != 100) downloadPositions.insert(download->value());
        if (Shown(window_, kIdcDownloadPercent).toStdString() != view.Text(kIdcDownloadPercent)) ++textMismatches;
        if (view.WaitCursorDepth() > 0) {
            const QCursor* cursor = QApplication::overrideCursor();
            if (cursor && cursor->shape() == Qt::WaitCursor) ++waitCursorSeen; else ++waitCursorMissing;
        }
        if (onChange) onChange(view);
    }

    int changes = 0;
    std::set<int> hiddenShown;
    int barMismatches = 0;
    int textMismatches = 0;
    std::set<int> downloadPositions;
    std::set<int> downloadUppers;
    int waitCursorSeen = 0;
    int waitCursorMissing = 0;
    std::function<void(const PageView&)> onChange;

private:
    GuiPageView& window_;
};

class PageWindowTest : public UpdateRunFixture {
protected:
    std::unique_ptr<GuiPageView> Attach(CUpdatePage& page, platform::MessageLoop& loop) {
        // Following every change at once, so each change can be checked.
        auto window = std::make_unique<GuiPageView>(page, loop, std::chrono::milliseconds(0));
        page.View().AddObserver(window.get());
        window->show();
        return window;
    }
};

TEST_F(PageWindowTest, AfterIdentificationTheControlsShowThePagesTextsUnderTheTemplate) {
    AddController("6810");
    CUpdatePage& page = StartPageQuietly({"-dwp0"});
    auto window = Attach(page, loop_);
    const PageView& view = page.View();
    for (const ControlId id : {kIdcType, kIdcModel, kIdcVersion, kIdcImageType, kIdcImageModel, kIdcImageVersion,
                               kIdcErasePercent, kIdcDownloadPercent, kIdcLoopCount}) {
        EXPECT_EQ(Shown(*window, id).toStdString(), view.Text(id)) << id;
        EXPECT_TRUE(window->Control(id)->isVisible()) << id;
    }
    // What the simulated 6810 reports: type name, model and version.
    EXPECT_EQ(Shown(*window, kIdcType), "KV8350");
    EXPECT_EQ(Shown(*window, kIdcModel), "P6810-8350");
    EXPECT_EQ(Shown(*window, kIdcVersion), "5.12");
    EXPECT_EQ(window->windowTitle(), "oVertaUpdate v2.3.2.7 For ZK-Demo (KVC6810)");
    EXPECT_FALSE(window->windowIcon().isNull());

    // The page is the template's 284 x 164 units in the System font's base
    // units, 8 x 16 pixels at 96 dpi: 284 * 8 / 4 = 568 by 164 * 16 / 8 = 328.
    // Its one tab is "Update", and the visible controls sit inside it.
    EXPECT_EQ(window->PageWidget()->size(), QSize(568, 328));
    const auto* tabs = window->findChild<QTabWidget*>();
    ASSERT_NE(tabs, nullptr);
    EXPECT_EQ(tabs->count(), 1);
    EXPECT_EQ(tabs->tabText(0), "Update");
    for (const auto& item : page::PageTemplate()) {
        if (!item.visible || item.id == page::kNoControlId) continue;
        EXPECT_TRUE(window->PageWidget()->rect().contains(window->Control(item.id)->geometry())) << item.id;
    }

    // The grabbed page: the banner blue with the status, the type text drawn.
    page.PaintResultBanner();
    const QImage picture = window->PageWidget()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    gui::test::SavePicture(picture, "page-identified");
    EXPECT_EQ(picture.size(), QSize(568, 328));
    // The banner, measured on the picture: the blue of units 7, 115, 270 x 34,
    // that is pixels 14, 230, 540 x 68.
    const QRect banner = window->Control(kIdcBanner)->geometry();
    EXPECT_EQ(gui::test::PixelsOf(picture, QColor(0, 0, 255)), QRect(14, 230, 540, 68));
    EXPECT_FALSE(gui::test::PixelsOf(picture, Qt::white, banner.adjusted(2, 2, -2, -2), 40).isEmpty());
    const QRect type = window->Control(kIdcType)->geometry();
    EXPECT_FALSE(gui::test::PixelsOf(picture, Qt::black, type, 100).isEmpty());
}

TEST_F(PageWindowTest, DuringAnUpdateTheBarsFollowThePageAndHiddenControlsStayHidden) {
    auto run = Prepare("6810", ".681p");
    auto window = Attach(*run->page, run->loop);
    WindowChecker checker(*window);
    run->page->View().AddObserver(&checker);
    const int updatesBefore = window->ControlUpdates();
    // 1: the tool's code for a passed update.
    EXPECT_EQ(overta::testing::RunToQuit(run->loop), 1) << "awaited: the update's end";
    run->page->View().RemoveObserver(&checker);
    EXPECT_TRUE(run->LogHas("[oVertaUpdate] Firmware Update Success!\r\n"));

    EXPECT_EQ(checker.barMismatches, 0);
    EXPECT_EQ(checker.textMismatches, 0);
    EXPECT_TRUE(checker.hiddenShown.empty());
    const int records = static_cast<int>(run->image.codeRows);
    EXPECT_GT(records, 10);
    EXPECT_TRUE(checker.downloadUppers.count(records))  // the range the download set: 0 .. the record count
        << ::testing::PrintToString(checker.downloadUppers) << " " << records;
    EXPECT_TRUE(checker.downloadPositions.count(records));
    EXPECT_GE(static_cast<int>(checker.downloadPositions.size()), records);  // every record's step shown
    const auto* erase = static_cast<QProgressBar*>(window->Control(kIdcEraseBar));
    EXPECT_EQ(erase->maximum(), 6);
    EXPECT_EQ(Shown(*window, kIdcErasePercent), " 100 %");
    EXPECT_GT(checker.waitCursorSeen, 0);
    EXPECT_EQ(checker.waitCursorMissing, 0);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    // What changed, not everything: about one control per view change.
    EXPECT_LT(window->ControlUpdates() - updatesBefore, 3 * checker.changes);
}

// The pacing, with no real-time window in the outcome: one window on a frame
// no run lasts (an hour) follows none of a download's changes until asked,
// whatever the machine's speed; one on the real frame catches up by its own
// timer once Qt's loop runs, awaited with a bound.
TEST_F(PageWindowTest, AtItsFramePeriodTheWindowFollowsLessOftenAndCatchesUpWhenTheLoopIsIdle) {
    auto run = Prepare("6810", ".681p", RunOptions::Image([](image::ImageSpec& spec) {
                           spec.payload = image::PatternBytes(32 * 2000 + 7, 11);
                       }));
    GuiPageView paced(*run->page, run->loop, std::chrono::hours(1));
    GuiPageView window(*run->page, run->loop);
    run->page->View().AddObserver(&paced);
    run->page->View().AddObserver(&window);
    WindowChecker checker(window);
    run->page->View().AddObserver(&checker);
    const int pacedBefore = paced.ControlUpdates();
    EXPECT_EQ(overta::testing::RunToQuit(run->loop), 1) << "awaited: the update's end";
    run->page->View().RemoveObserver(&checker);
    // 2001 records of 32 bytes, each a change of the download bar.
    EXPECT_GT(checker.changes, 2000);
    EXPECT_EQ(paced.ControlUpdates(), pacedBefore) << "no frame passed, so nothing was followed";

    const auto showsTheView = [&](const GuiPageView& w) {
        for (const ControlId id : kTextControls)
            if (Shown(w, id).toStdString() != run->page->View().Text(id)) return false;
        const auto* download = static_cast<const QProgressBar*>(w.Control(kIdcDownloadBar));
        return download->value() == run->page->View().Progress(kIdcDownloadBar).position;
    };
    EXPECT_FALSE(showsTheView(paced));
    paced.FollowNow();
    EXPECT_TRUE(showsTheView(paced)) << "asked, the window catches up at once";

    // The real frame's timer brings the last changes once Qt's loop runs.
    for (int i = 0; i < 2000 && !showsTheView(window); ++i) QTest::qWait(5);
    for (const ControlId id : kTextControls)
        EXPECT_EQ(Shown(window, id).toStdString(), run->page->View().Text(id)) << id << " after 10 s of Qt's loop";
    const auto* download = static_cast<QProgressBar*>(window.Control(kIdcDownloadBar));
    EXPECT_EQ(download->value(), run->page->View().Progress(kIdcDownloadBar).position);
    run->page->View().RemoveObserver(&window);
    run->page->View().RemoveObserver(&paced);
}

TEST_F(PageWindowTest, TheBannerShowsTheVerifyOutcomeInItsColour) {
    AddController("6810");
    CUpdatePage& page = StartPageQuietly({"-dwp0"});
    auto window = Attach(page, loop_);
    const struct {
        BannerColour colour;
        const char* text;
        QColor fill;
    } cases[] = {
        {BannerColour::Green, "Verify Pass!", QColor(0, 128, 0)},
        {BannerColour::Red, "Verify Fail!", QColor(255, 0, 0)},
        {BannerColour::Blue, "Device installed.\r\n", QColor(0, 0, 255)},
    };
    for (const auto& c : cases) {
        page.View().SetBanner({c.colour, c.text});
        const QImage picture = window->Banner().grab().toImage().convertToFormat(QImage::Format_RGB32);
        EXPECT_EQ(picture.pixelColor(1, 1), c.fill) << c.text;
        EXPECT_FALSE(gui::test::PixelsOf(picture, Qt::white, {}, 40).isEmpty()) << c.text;
    }
}

// Keys come as the window system delivers them: to the window, which hands
// them to the focused control and on up its parents. The page sees each
// key-down once, a held key's repeats included.
TEST_F(PageWindowTest, EveryKeyDownOfTheWindowReachesThePagesOwnHandlerOnce) {
    enum class Focus { Window, TabBar };
    struct Key {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        bool press;
        bool repeat = false;
    };
    const Qt::KeyboardModifiers ctrlAlt = Qt::ControlModifier | Qt::AltModifier;
    const struct {
        const char* name;
        Focus focus;
        std::vector<Key> keys;
        std::size_t lLines, uLines;
        bool loadImageEnabled;
    } cases[] = {
        {"Ctrl+Alt+L", Focus::Window, {{Qt::Key_L, ctrlAlt, true}, {Qt::Key_L, ctrlAlt, false}}, 1, 0, false},
        {"Ctrl+Alt+L held: the first press and two repeats", Focus::Window,
         {{Qt::Key_L, ctrlAlt, true}, {Qt::Key_L, ctrlAlt, true, true}, {Qt::Key_L, ctrlAlt, true, true},
          {Qt::Key_L, ctrlAlt, false}},
         3, 0, false},
        {"Ctrl+Alt+L twice, the first release taken by another window", Focus::Window,
         {{Qt::Key_L, ctrlAlt, true}, {Qt::Key_L, ctrlAlt, true}, {Qt::Key_L, ctrlAlt, false}}, 2, 0, false},
        {"Ctrl+Alt+L then Ctrl+Alt+U", Focus::Window,
         {{Qt::Key_L, ctrlAlt, true}, {Qt::Key_L, ctrlAlt, false}, {Qt::Key_U, ctrlAlt, true},
          {Qt::Key_U, ctrlAlt, false}},
         1, 1, true},
        {"Ctrl+Alt+Shift+L: Ctrl and Alt are held", Focus::Window,
         {{Qt::Key_L, ctrlAlt | Qt::ShiftModifier, true}, {Qt::Key_L, ctrlAlt | Qt::ShiftModifier, false}}, 1, 0,
         false},
        {"Ctrl+L and Alt+U are no hotkeys", Focus::Window,
         {{Qt::Key_L, Qt::ControlModifier, true}, {Qt::Key_L, Qt::ControlModifier, false},
          {Qt::Key_U, Qt::AltModifier, true}, {Qt::Key_U, Qt::AltModifier, false}},
         0, 0, true},
        {"the tab bar has the focus: the key passes its parents, the page sees it once", Focus::TabBar,
         {{Qt::Key_L, ctrlAlt, true}, {Qt::Key_L, ctrlAlt, false}}, 1, 0, false},
    };
    AddController("6810");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        debug_.Clear();
        CUpdatePage& page = StartPageQuietly({"-dwp0"});
        auto window = Attach(page, loop_);
        ASSERT_TRUE(window->Control(kIdcLoadImage)->isEnabled());
        QWidget* focus = window->findChild<QTabBar*>();
        ASSERT_NE(focus, nullptr);
        if (c.focus == Focus::TabBar) {
            focus->setFocus();
            ASSERT_EQ(window->focusWidget(), focus);
        }
        for (const Key& key : c.keys)
            QTest::simulateEvent(window->windowHandle(), key.press, key.key, key.modifiers, QString(), key.repeat);
        EXPECT_EQ(CountDebugLines("[oVertaUpdate] Ctrl + Alt + L\r\n"), c.lLines);
        EXPECT_EQ(CountDebugLines("[oVertaUpdate] Ctrl + Alt + U\r\n"), c.uLines);
        EXPECT_EQ(window->Control(kIdcLoadImage)->isEnabled(), c.loadImageEnabled);
        EXPECT_FALSE(window->Control(kIdcLoadImage)->isVisible());
        page.View().RemoveObserver(window.get());
    }
}

TEST_F(PageWindowTest, TopMostFollowsTheView) {
    AddController("6810");
    CUpdatePage& page = StartPageQuietly({"-dwp0"});
    auto window = Attach(page, loop_);
    EXPECT_FALSE(window->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    page.View().SetTopMost(true);
    EXPECT_TRUE(window->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(window->isVisible());
}

TEST_F(PageWindowTest, ClosingTheSheetEndsTheRunLikeClosingItAlwaysHas) {
    AddController("6810");
    CUpdatePage& page = StartPageQuietly({"-dwp0"});
    auto window = Attach(page, loop_);
    window->close();
    EXPECT_TRUE(window->isVisible());  // the page lets go of it, not the close box
    EXPECT_EQ(overta::testing::RunToQuit(loop_), 0) << "awaited: the quit request of the close";
}

// What is on the screen: on a real X server the screen itself; on the
// offscreen platform, which keeps no screen, the pictures of the shown
// windows laid where they are, in the order Qt lists them.
QImage ScreenPhotograph() {
    QScreen* screen = QGuiApplication::primaryScreen();
    if (QGuiApplication::platformName() == "xcb") {
        QTest::qWait(200);  // the X server draws what it was sent
        return screen->grabWindow(0).toImage().convertToFormat(QImage::Format_RGB32);
    }
    QImage photo(screen->size(), QImage::Format_RGB32);
    photo.fill(Qt::black);
    QPainter painter(&photo);
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->isVisible()) painter.drawPixmap(top->geometry().topLeft(), top->grab());
    return photo;
}

// Calls `seen` when the window is shown for the first time, and counts shows.
struct FirstShow final : QObject {
    FirstShow(QWidget& window, std::function<void()> seen) : seen_(std::move(seen)) { window.installEventFilter(this); }
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Show && shows++ == 0) seen_();
        return false;
    }
    int shows = 0;

private:
    std::function<void()> seen_;
};

// The page's loop run as the program runs it (its Run, which is where the
// window appears), with a bound of 60 s that fails the test with what was
// awaited instead of hanging.
int RunAsTheProgramDoes(gui::GuiMessageLoop& loop, const char* awaited) {
    QTimer bound;
    bound.setSingleShot(true);
    QObject::connect(&bound, &QTimer::timeout, [&] {
        ADD_FAILURE() << "awaited " << awaited << " for 60 s";
        loop.Quit(overta::testing::kNoQuitRequest);
    });
    bound.start(60000);
    return loop.Run();
}

// The page's start sequence runs before its window is first shown, as a
// dialog's initialisation does: a start that fails the model check shows
// its box alone, never over a page that says "Device installed."; a start
// that identifies the controller shows the window once it is over, with
// what it found.
TEST_F(PageWindowTest, TheStartSequenceRunsBeforeTheWindowIsFirstShown) {
    const struct {
        const char* name;
        std::vector<std::string> arguments;
        const char* box;  // the box the start shows, or nullptr
        int exitCode;
        bool windowShown;
    } cases[] = {
        // The production profile wants another model than the simulated one.
        {"the model check fails", {}, "Check ModelName Fail!", 0, false},
        {"the controller is identified", {"-dwp0"}, nullptr, 7, true},
    };
    AddController("6810");
    const QColor blue(0, 0, 255);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        gui::GuiMessageLoop loop;
        std::unique_ptr<GuiPageView> window;
        gui::GuiMessageBoxes boxes(loop, [&](platform::Window*) -> QWidget* { return window.get(); });
        CUpdatePage page(page::PageServices{loop, boxes, debug_, bridge_, fileDialog_, processRunner_, pausePrompt_,
                                            folder_.string() + "/", c.arguments});
        window = GuiPageView::Open(page, loop);

        // While the box is up: what the screen shows, once the page's banner
        // timer has painted its banner at least once.
        QString boxText;
        QRect blueOnScreen;
        bool pageShownUnderTheBox = false;
        if (c.box) {
            gui::test::WhenShown<QMessageBox>(
                [&] { return page.View().GetBanner().colour == BannerColour::Blue; },
                [&](QMessageBox* box) {
                    boxText = box->text();
                    pageShownUnderTheBox = window->isVisible();
                    const QImage photo = ScreenPhotograph();
                    gui::test::SavePicture(photo, "start-box");
                    blueOnScreen = gui::test::PixelsOf(photo, blue);
                    box->button(QMessageBox::Ok)->click();
                },
                "the start's box");
        }
        EXPECT_EQ(page.OnInitDialog(), c.box == nullptr);
        EXPECT_EQ(boxText, c.box ? c.box : "");
        EXPECT_FALSE(pageShownUnderTheBox);
        EXPECT_TRUE(blueOnScreen.isEmpty()) << "the banner on the screen at " << blueOnScreen.x() << ","
                                            << blueOnScreen.y();
        EXPECT_FALSE(window->isVisible()) << "shown before the page's loop runs";

        // The page's loop: the window appears as it begins, showing what the
        // start found (read as it is first shown, before the loop delivers
        // anything); the case photographs the screen and quits once the loop
        // is idle.
        bool shownWhenRunning = false;
        QString typeShown;
        QRect bannerOnScreen;
        FirstShow firstShow(*window, [&] { typeShown = Shown(*window, kIdcType); });
        QTimer::singleShot(0, [&] {
            shownWhenRunning = window->isVisible();
            page.PaintResultBanner();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
            const QImage photo = ScreenPhotograph();
            gui::test::SavePicture(photo, std::string("start-") + (c.windowShown ? "shown" : "unseen"));
            bannerOnScreen = gui::test::PixelsOf(photo, blue);
            loop.Quit(7);
        });
        EXPECT_EQ(RunAsTheProgramDoes(loop, "the page's loop to end"), c.exitCode);
        EXPECT_EQ(shownWhenRunning, c.windowShown);
        EXPECT_EQ(firstShow.shows, c.windowShown ? 1 : 0);
        if (c.windowShown) {
            EXPECT_EQ(typeShown, "KV8350");
            EXPECT_EQ(bannerOnScreen.size(), QSize(540, 68)) << "the whole banner, on the screen";
        } else {
            EXPECT_TRUE(bannerOnScreen.isEmpty());
        }
        page.View().RemoveObserver(window.get());
        window.reset();
    }
}

// The README's picture: the update window half-way through the download of a
// simulated controller. OVERTA_SHOT_PATH names the file to write (the
// screenshot command sets it); on a real X server the picture is taken from
// the screen, so the X11 path is what is seen.
TEST_F(PageWindowTest, ScreenshotDuringADownload) {
    auto run = Prepare("6810", ".681p", RunOptions::Image([](image::ImageSpec& spec) {
                           spec.payload = image::PatternBytes(32 * 400 + 7, 11);
                       }));
    auto window = Attach(*run->page, run->loop);
    window->move(40, 40);
    for (int i = 0; i < 50 && !(window->windowHandle() && window->windowHandle()->isExposed()); ++i)
        QTest::qWait(20);
    WindowChecker checker(*window);
    QImage shot;
    const QColor blue(0, 0, 255);
    const auto bannerProbe = [&] {
        const QPoint offset = window->PageWidget()->mapTo(window.get(), QPoint(0, 0));
        return window->Control(kIdcBanner)->geometry().translated(offset).topLeft() + QPoint(3, 3);
    };
    checker.onChange = [&](const PageView& view) {
        const ProgressBar& bar = view.Progress(kIdcDownloadBar);
        if (!shot.isNull() || bar.upper < 100 || bar.position != bar.upper / 2) return;
        run->page->PaintResultBanner();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
        QCoreApplication::processEvents();
        if (QGuiApplication::platformName() == "xcb") {
            // The X server shows the last paint when it gets to it: the
            // screen is photographed until the banner is there, for at most 5 s.
            for (int i = 0; i < 250; ++i) {
                QTest::qWait(20);
                shot = QGuiApplication::primaryScreen()->grabWindow(window->winId()).toImage();
                if (shot.pixelColor(bannerProbe()) == blue) break;
            }
        } else {
            shot = window->grab().toImage();
        }
    };
    run->page->View().AddObserver(&checker);
    EXPECT_EQ(overta::testing::RunToQuit(run->loop), 1) << "awaited: the update's end";
    run->page->View().RemoveObserver(&checker);
    ASSERT_FALSE(shot.isNull());
    shot = shot.convertToFormat(QImage::Format_RGB32);
    const char* target = std::getenv("OVERTA_SHOT_PATH");
    const std::string path = target ? target : gui::test::SavePicture(shot, "update-window");
    if (target) {
        ASSERT_TRUE(shot.save(QString::fromStdString(path))) << path;
    }
    // What the picture must show: the blue banner and a half-full download bar.
    EXPECT_EQ(shot.pixelColor(bannerProbe()), blue) << path;
    EXPECT_EQ(Shown(*window, kIdcDownloadPercent).toStdString().empty(), false);
}

}  // namespace
}  // namespace overta::page::testing
