// The platform services as windows: boxes that keep timer 1 counting while
// they wait, their caption, text, icon, buttons and owner; the file dialog's
// filters; the disclaimer window's clicks through the unchanged session; the
// dialog-unit conversion of the page template.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QFontInfo>
#include <QLabel>
#include <QListView>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <unistd.h>

#include "gui/DialogUnits.h"
#include "gui/GuiIcon.h"
#include "gui/GuiDisclaimer.h"
#include "gui/GuiFileDialog.h"
#include "gui/GuiMessageBoxes.h"
#include "gui/GuiMessageLoop.h"
#include "platform/CaptureDebugOutput.h"
#include "tests/gui/ImageChecks.h"
#include "tests/gui/WhenShown.h"
#include "tests/support/TestFolder.h"
#include "updater/workflow/DisclaimerText.h"

namespace overta::gui {
namespace {

using platform::BoxAnswer;
using platform::BoxButtons;
using platform::BoxIcon;

// A platform window whose messages go to the test's callback and whose timer calls are counted, so
// a test can see that timers kept firing while a box or dialog waited. onMessage is called
// unconditionally, so it must be set before a message is posted to the window.
class CountingWindow : public platform::Window {
public:
    std::function<void(platform::MessageId)> onMessage;
    // Counts every OnTimer call, whatever the timer's id.
    int ticks = 0;
    void OnMessage(platform::MessageId message, platform::WParam, platform::LParam) override { onMessage(message); }
    void OnTimer(platform::TimerId) override { ++ticks; }
};

// Answers the open box by clicking `button` once `ready` holds, and keeps
// what it saw.
struct BoxClicker {
    QString caption, text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QWidget* parent = nullptr;
    int buttons = 0;
    bool modal = false;
    // These stay the default font until a box is seen; textFont also stays default if the label is
    // not found.
    QFontInfo textFont{QFont()}, buttonFont{QFont()};
    // The capture and the click run in the callback handed to test::WhenShown with the shown box;
    // fields left at their defaults mean the box was never seen.
    void ClickWhen(std::function<bool()> ready, QMessageBox::StandardButton button) {
        test::WhenShown<QMessageBox>(
            std::move(ready),
            [this, button](QMessageBox* box) {
                caption = box->windowTitle();
                text = box->text();
                icon = box->icon();
                parent = box->parentWidget();
                buttons = static_cast<int>(box->buttons().size());
                modal = box->isModal();
                // The message text is in the label QMessageBox names qt_msgbox_label, so its font
                // is the one the box's text is drawn in.
                if (const auto* label = box->findChild<QLabel*>("qt_msgbox_label")) textFont = QFontInfo(label->font());
                buttonFont = QFontInfo(box->button(button)->font());
                // The name joins caption, icon number and button count so each box in this file
                // gets its own, e.g. box-Information!-icon2-buttons2 for the Warning box with Yes
                // and No; SavePicture fails the test on a repeated name.
                test::SavePicture(box->grab().toImage(), "box-" + caption.toStdString() + "-icon" +
                                                             std::to_string(icon) + "-buttons" + std::to_string(buttons));
                // Clicked last, because the click closes the box and every field must be read
                // first.
                box->button(button)->click();
            },
            "an open message box");
    }
};

// Posting message 1284 makes the loop call onMessage, which opens the box inside Run. Show must
// keep dispatching timer 1 while it waits, or the clicker's condition of five ticks would never
// hold. After the answer, Quit(0) makes Run return 0.
TEST(GuiBoxesTest, ABoxOpenedDuringAWaitKeepsTimerOneCountingAndAnswersWhatWasClicked) {
    GuiMessageLoop loop;
    QWidget pageWindow;
    CountingWindow page;
    // Only page maps to a widget, so a box parented to pageWindow proves the owner was resolved.
    GuiMessageBoxes boxes(loop, [&](platform::Window* owner) { return owner == &page ? &pageWindow : nullptr; });
    BoxClicker clicker;
    int ticksWhenOpened = -1, ticksWhenAnswered = -1;
    BoxAnswer answer = BoxAnswer::Ok;
    page.onMessage = [&](platform::MessageId) {
        ticksWhenOpened = page.ticks;
        // Answered once timer 1 has ticked five times under the open box.
        clicker.ClickWhen([&] { return page.ticks - ticksWhenOpened >= 5; }, QMessageBox::Yes);
        // The trailing \r\n of the text does not appear in the box, as the expected text below
        // shows.
        answer = boxes.Show(&page, "Do you want to ERASE Firmware !?\r\n", "Information!", BoxButtons::YesNo,
                            BoxIcon::Warning);
        ticksWhenAnswered = page.ticks;
        loop.Quit(0);
    };
    // At 20 ms per tick, five ticks keep the box open for at least about 100 ms.
    loop.SetTimer(page, 1, 20);  // the wait timer
    loop.Post(page, 1284);
    EXPECT_EQ(loop.Run(), 0);
    EXPECT_EQ(answer, BoxAnswer::Yes);
    // At least five, not exactly five: ticks may still arrive between the click and Show's return.
    EXPECT_GE(ticksWhenAnswered - ticksWhenOpened, 5);
    EXPECT_EQ(clicker.caption, "Information!");
    EXPECT_EQ(clicker.text, "Do you want to ERASE Firmware !?");
    EXPECT_EQ(clicker.icon, QMessageBox::Warning);
    EXPECT_EQ(clicker.buttons, 2);
    EXPECT_EQ(clicker.parent, &pageWindow);
    EXPECT_TRUE(clicker.modal);
    // In the page's font, the Arial stand-in at 13 pixels, text and button.
    for (const QFontInfo& font : {clicker.textFont, clicker.buttonFont}) {
        // Liberation Sans at 13 pixels is what the font substitutes installed by the window tests'
        // main resolve to.
        EXPECT_EQ(font.family().toStdString(), "Liberation Sans");
        EXPECT_EQ(font.pixelSize(), 13);
    }
}

// Each row gets a fresh loop and boxes and calls Show directly, outside Run, so Show's own wait
// must run the box. The ready condition is always true, so each box is clicked as soon as it is
// seen.
TEST(GuiBoxesTest, BoxesOfEveryKindShowTheirIconAndButtonsAndAnUnownedBoxHasNoParent) {
    const struct {
        BoxButtons buttons;
        BoxIcon icon;
        QMessageBox::StandardButton click;
        BoxAnswer expected;
        QMessageBox::Icon shownIcon;
        int shownButtons;
    } cases[] = {
        {BoxButtons::Ok, BoxIcon::None, QMessageBox::Ok, BoxAnswer::Ok, QMessageBox::NoIcon, 1},
        {BoxButtons::Ok, BoxIcon::Error, QMessageBox::Ok, BoxAnswer::Ok, QMessageBox::Critical, 1},
        {BoxButtons::Ok, BoxIcon::Information, QMessageBox::Ok, BoxAnswer::Ok, QMessageBox::Information, 1},
        {BoxButtons::YesNo, BoxIcon::Warning, QMessageBox::No, BoxAnswer::No, QMessageBox::Warning, 2},
    };
    for (const auto& c : cases) {
        GuiMessageLoop loop;
        // The resolver gives no widget for any owner, and the owner is nullptr anyway, so every
        // box has no parent.
        GuiMessageBoxes boxes(loop, [](platform::Window*) -> QWidget* { return nullptr; });
        BoxClicker clicker;
        clicker.ClickWhen([] { return true; }, c.click);
        EXPECT_EQ(boxes.Show(nullptr, "devcon Fail!", "Update", c.buttons, c.icon), c.expected);
        EXPECT_EQ(clicker.icon, c.shownIcon);
        EXPECT_EQ(clicker.buttons, c.shownButtons);
        EXPECT_EQ(clicker.parent, nullptr);
    }
}

// A single-shot timer asks the loop to quit 50 ms after the box opens. The open box then closes,
// Show answers No for the YesNo box, Run returns the quit code 3, and no modal widget is left.
TEST(GuiBoxesTest, AQuitRequestClosesAnOpenBoxUnanswered) {
    GuiMessageLoop loop;
    GuiMessageBoxes boxes(loop, [](platform::Window*) -> QWidget* { return nullptr; });
    CountingWindow page;
    // Starts at Yes, so only a No returned by Show passes.
    BoxAnswer answer = BoxAnswer::Yes;
    page.onMessage = [&](platform::MessageId) {
        // Armed before Show, because Show does not return while the box is open.
        QTimer::singleShot(50, [&] { loop.Quit(3); });
        answer = boxes.Show(nullptr, "Do you REALLY want to ERASE Firmware !?", "Information!", BoxButtons::YesNo,
                            BoxIcon::Warning);
    };
    loop.Post(page, 1);
    EXPECT_EQ(loop.Run(), 3);
    EXPECT_EQ(answer, BoxAnswer::No);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

// The filter list shows each entry's display name exactly as written, as
// the desktop's dialog does, and matches by its pattern: the combined
// filter's second entry shows "*.66p" and lists the .34p files.
TEST(GuiFileDialogTest, FiltersShowTheirNamesAsWrittenAndMatchTheirPatterns) {
    const auto folder = overta::testing::MakeTestFolder("overta-gui-files");
    std::filesystem::create_directories(folder);
    // One file per extension, so each filter entry's listing shows exactly which extensions it
    // matches.
    for (const char* name : {"a.681p", "b.ovtp", "c.66p", "d.34p"}) std::ofstream(folder / name) << "x";
    const struct {
        const char* name;
        const char* filter;
        const char* initialName;
        QStringList shown;
        // The filter string is display-name and pattern pairs separated by '|' and ended by "||".
        // In the combined row the pairs are (KORU Firmware Image, *.ovtp), (*.66p, *.34p) and
        // (*.*, *.*), giving "*.66p (*.34p)".
        QStringList expected;  // the name filters, patterns included
        std::vector<QStringList> listed;  // the files each entry lists
    } cases[] = {
        {"6810", "KVC6810 Firmware Image|*.681p|*.*|*.*||", "*.681p", {"KVC6810 Firmware Image", "*.*"},
         {"KVC6810 Firmware Image (*.681p)", "*.* (*.*)"}, {{"a.681p"}, {"a.681p", "b.ovtp", "c.66p", "d.34p"}}},
        {"6100", "KVC6100 Firmware Image|*.ovtp|*.*|*.*||", "*.ovtp", {"KVC6100 Firmware Image", "*.*"},
         {"KVC6100 Firmware Image (*.ovtp)", "*.* (*.*)"}, {{"b.ovtp"}, {"a.681p", "b.ovtp", "c.66p", "d.34p"}}},
        {"combined", "KORU Firmware Image|*.ovtp|*.66p|*.34p|*.*|*.*||", "*.ovtp; *.66p; *.68p; *.34p;",
         {"KORU Firmware Image", "*.66p", "*.*"},
         {"KORU Firmware Image (*.ovtp)", "*.66p (*.34p)", "*.* (*.*)"},
         {{"b.ovtp"}, {"d.34p"}, {"a.681p", "b.ovtp", "c.66p", "d.34p"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.filter);
        platform::FileDialogRequest request{nullptr, c.filter, c.initialName, "oVerta Firmware Image"};
        EXPECT_EQ(NameFilters(c.filter), c.expected);
        // Make builds the dialog from the request; the test shows it itself after pointing it at
        // the folder.
        auto dialog = GuiFileDialog::Make(request, nullptr);
        EXPECT_EQ(dialog->nameFilters(), c.expected);
        EXPECT_EQ(dialog->fileMode(), QFileDialog::ExistingFile);
        EXPECT_EQ(dialog->acceptMode(), QFileDialog::AcceptOpen);
        EXPECT_TRUE(dialog->defaultSuffix().isEmpty());

        dialog->setDirectory(QString::fromStdString(folder.string()));
        dialog->show();
        // fileTypeCombo and listView are object names of the widgets inside Qt's own file dialog;
        // the combo lists the display names without their patterns.
        auto* types = dialog->findChild<QComboBox*>("fileTypeCombo");
        ASSERT_NE(types, nullptr);
        QStringList shown;
        for (int i = 0; i < types->count(); ++i) shown << types->itemText(i);
        EXPECT_EQ(shown.join(" | ").toStdString(), c.shown.join(" | ").toStdString());
        auto* list = dialog->findChild<QListView*>("listView");
        ASSERT_NE(list, nullptr);
        for (int entry = 0; entry < types->count(); ++entry) {
            // Entries are selected by their full name filter, in the combo's order, so entry i is
            // checked against c.listed[i].
            dialog->selectNameFilter(c.expected[entry]);
            QStringList listed;
            const auto listedNow = [&] {
                listed.clear();
                const QModelIndex root = list->rootIndex();
                for (int row = 0; row < list->model()->rowCount(root); ++row)
                    listed << list->model()->index(row, 0, root).data().toString();
                // Sorted because the view's row order is not part of what is checked.
                listed.sort();
                return listed == c.listed[static_cast<std::size_t>(entry)];
            };
            // The folder is read in the background: looked at for at most 10 s.
            EXPECT_TRUE(QTest::qWaitFor(listedNow, 10000))
                << "awaited the files of entry " << entry << "; listed: " << listed.join(' ').toStdString();
            // Named per row and entry, since each picture name may be used only once per run.
            test::SavePicture(dialog->grab().toImage(), std::string("file-dialog-") + c.name + "-" + std::to_string(entry));
        }
        dialog->hide();
    }
    std::filesystem::remove_all(folder);
}

// OpenFile runs its own wait without Run being called, and timer 1 must tick under the dialog
// before the reject can happen. A rejected dialog gives an empty result.
TEST(GuiFileDialogTest, CancelAnswersNothingAndTimersTickMeanwhile) {
    GuiMessageLoop loop;
    GuiFileDialog files(loop, [](platform::Window*) -> QWidget* { return nullptr; });
    CountingWindow page;
    loop.SetTimer(page, 1, 20);
    // Cancelled once timer 1 has ticked three times under the open dialog.
    test::WhenShown<QFileDialog>([&] { return page.ticks >= 3; }, [](QFileDialog* dialog) { dialog->reject(); },
                                "an open file dialog");
    const auto chosen = files.OpenFile({nullptr, "KVC6810 Firmware Image|*.681p|*.*|*.*||", "*.681p", ""});
    EXPECT_FALSE(chosen);
    EXPECT_GE(page.ticks, 3);
}

class DisclaimerWindowTest : public ::testing::Test {
protected:
    overta::testing::ScopedTestFolder folder{"overta-gui-disclaimer"};
    // The file the session records the answer in, inside the fixture's folder.
    std::string Record() const { return folder.File("oVertaWorks.ini"); }
};

// A click counts only when press and release land on the same drawn button: pressing on Accept and
// releasing on Deny neither closes the window nor records anything.
TEST_F(DisclaimerWindowTest, ClicksOnTheDrawnButtonsGoThroughTheSession) {
    const struct {
        const char* name;
        bool pressOnAccept;
        bool releaseOnAccept;
        bool closes;
        std::string recorded;
    } cases[] = {
        {"accept", true, true, true, "Accept"},
        {"deny", false, false, true, "Deny"},
        {"press on one, release on the other", true, false, false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Removed so each row starts with no answer recorded by the previous one.
        std::filesystem::remove(Record());
        platform::CaptureDebugOutput debug;
        workflow::DisclaimerSession session(Record(), debug);
        ASSERT_TRUE(session.Open(true));
        DisclaimerWindow window(session, workflow::kDisclaimerText, true);
        window.show();
        // Painted before the picture's size is compared with the window's.
        window.Paint();
        EXPECT_EQ(window.windowTitle(), "Declaration and Disclaimer");
        EXPECT_FALSE(window.windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
        // 600 x 550 on the outside, caption and frame included, centred; the
        // client and the picture the loop paints are what the frame leaves.
        const QMargins frame = window.windowHandle()->frameMargins();
        // Only the offscreen screen is required to frame its windows; elsewhere the margins are
        // taken as they come.
        if (QGuiApplication::platformName() == "offscreen") {
            EXPECT_FALSE(frame.isNull()) << "the test's screen frames its windows";
        }
        EXPECT_EQ(window.frameGeometry().size(), QSize(600, 550));
        const QSize screen = QGuiApplication::primaryScreen()->size();
        // Centred on the screen: on the 1280 x 1024 offscreen screen the frame's top-left is (340,
        // 237).
        EXPECT_EQ(window.frameGeometry().topLeft(), QPoint(screen.width() / 2 - 300, screen.height() / 2 - 275));
        EXPECT_EQ(window.size(), QSize(600 - frame.left() - frame.right(), 550 - frame.top() - frame.bottom()));
        EXPECT_EQ(window.Picture().size(), window.size());
        const auto& layout = session.Layout();
        // Button centres come from the session's layout and are rounded down by integer division.
        const QPoint accept((layout.accept.left + layout.accept.right) / 2, (layout.accept.top + layout.accept.bottom) / 2);
        const QPoint deny((layout.deny.left + layout.deny.right) / 2, (layout.deny.top + layout.deny.bottom) / 2);
        QTest::mousePress(&window, Qt::LeftButton, {}, c.pressOnAccept ? accept : deny);
        QTest::mouseRelease(&window, Qt::LeftButton, {}, c.releaseOnAccept ? accept : deny);
        EXPECT_EQ(session.CloseRequested(), c.closes);
        EXPECT_EQ(session.Recorded(), c.recorded);
        EXPECT_EQ(session.Accepted(), c.recorded == "Accept");
    }
}

// StartDisclaimer runs the window's own loop until it is answered; the click is handed to
// WhenShown beforehand and fires once the loop has painted the window.
TEST_F(DisclaimerWindowTest, StartRunsTheWindowUntilAnsweredAndSaysHowItEnded) {
    platform::CaptureDebugOutput debug;
    GuiDisclaimer disclaimer(workflow::kDisclaimerText, Record(), debug);
    disclaimer.withButtons = true;
    // Clicked on Accept once the window's loop has painted it.
    bool painted = false;
    test::WhenShown<DisclaimerWindow>(
        [] { return !test::ShownWindow<DisclaimerWindow>()->Picture().isNull(); },
        [&painted](DisclaimerWindow* window) {
            painted = !window->Picture().isNull();
            test::SavePicture(window->Picture(), "disclaimer-window");
            // The point is proportional to the client size, so it lands on Accept whatever the
            // frame leaves.
            QTest::mouseClick(window, Qt::LeftButton, {}, QPoint(window->width() * 6 / 25, window->height() * 23 / 25));
        },
        "the disclaimer window, painted");
    disclaimer.StartDisclaimer();
    EXPECT_TRUE(painted) << "painted by the window's loop";
    EXPECT_TRUE(disclaimer.accepted);
    const auto lines = debug.Lines();
    // Exactly one exit line is written for the whole run.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "[oVertaTester] KORU Thread Exit\r\n"), 1);
}

// The windows' icon is the icon file's: its three sizes, a clear corner, the
// blue face and the white arrow at its middle.
TEST(GuiIconTest, TheIconFileGivesEverySizeWithItsFaceAndArrow) {
    const QIcon icon = ToolIcon();
    EXPECT_EQ(icon.availableSizes(), (QList<QSize>{QSize(16, 16), QSize(32, 32), QSize(48, 48)}));
    // Converted to ARGB32 so pixel() returns values that compare with qRgba, whatever format the
    // icon file gave.
    const QImage image = icon.pixmap(QSize(48, 48)).toImage().convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(image.size(), QSize(48, 48));
    EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0);
    EXPECT_EQ(image.pixel(6, 24), qRgba(0, 0, 255, 255));
    EXPECT_EQ(image.pixel(24, 24), qRgba(255, 255, 255, 255));
}

// MapDialogRect converts edges, not sizes. Left and right scale by base.x/4 and top and bottom by
// base.y/8, each rounded half up, and width and height are the differences of the rounded edges.
TEST(DialogUnitsTest, ConversionFollowsTheFontsBaseUnitsAndRounds) {
    const BaseUnits base{6, 15};
    const struct {
        QRect units;
        QRect pixels;
    } cases[] = {
        {QRect(0, 0, 284, 164), QRect(0, 0, 426, 308)},   // 284*6/4, 164*15/8 = 307.5 -> 308
        {QRect(7, 4, 131, 60), QRect(11, 8, 196, 112)},   // 10.5 -> 11; 7.5 -> 8; (138*6/4=207) - 11
        {QRect(1, 1, 1, 1), QRect(2, 2, 1, 2)},           // 1.5 -> 2, 1.875 -> 2; 2*6/4=3, 2*15/8=3.75 -> 4
    };
    for (const auto& c : cases) EXPECT_EQ(MapDialogRect(c.units, base), c.pixels);
    // The page's units are the System font's, 8 x 16 at 96 dpi, whatever face
    // draws its text.
    EXPECT_EQ(MapDialogRect(QRect(0, 0, kTemplateWidth, kTemplateHeight), kDialogBaseUnits), QRect(0, 0, 568, 328));
    EXPECT_EQ(MapDialogRect(QRect(7, 115, 270, 34), kDialogBaseUnits), QRect(14, 230, 540, 68));
}

}  // namespace
}  // namespace overta::gui
