// The update page as a window: the modal property sheet with its one page
// "Update", laid out from dialog template 129 (DialogUnits.h), following the
// page's view. What it shows comes only from the view: texts, bars, which
// buttons are enabled, the title, always-on-top, the banner and the wait
// cursor. It follows at most once per frame (kFramePeriod): a download
// changes the view for every record, thousands of times a second, and a
// window that repainted each of them would cost more than the record
// itself. A change within a frame of the last one is shown when the frame
// is over (with the next change, or by a timer when the loop is idle).
// Following, it updates only the controls whose value changed, so a download
// repaints its bar and percentage, not the page. The wait cursor follows at
// once.
//
// Keys go to the page's own key handler first (Ctrl+Alt+L, Ctrl+Alt+U).
// Closing the sheet (its close box, OK or Cancel) asks the loop to quit with
// 0, as closing it always has; the window goes when the page lets go of it.
// The sheet has no Help button; Apply is there and stays disabled, as a
// sheet whose page never marks itself changed shows it.
#pragma once

#include <QDialog>

#include <QTimer>

#include <chrono>
#include <map>
#include <memory>
#include <string>

#include "updater/page/PageView.h"

class QLabel;
class QProgressBar;
class QPushButton;
class QTabWidget;

namespace overta::platform {
class MessageLoop;
}
namespace overta::page {
class CUpdatePage;
}

namespace overta::gui {

class GuiBanner;
class GuiMessageLoop;

class GuiPageView final : public QDialog, public page::PageViewObserver {
public:
    static constexpr std::chrono::milliseconds kFramePeriod{40};

    // framePeriod 0: follow every change at once (the tests that check the
    // window after each change).
    GuiPageView(page::CUpdatePage& page, platform::MessageLoop& loop,
                std::chrono::milliseconds framePeriod = kFramePeriod);
    ~GuiPageView() override;

    // The sheet's window for the page, as the program makes it: made now and
    // following the page's view, but shown only when the loop begins to run
    // the page, after the page's start sequence, as a dialog appears only
    // once its initialisation is over. A start that asked to quit (the
    // controller failed the model check) leaves it unseen: its box stands
    // alone instead of over a page that says "Device installed.".
    static std::unique_ptr<GuiPageView> Open(page::CUpdatePage& page, GuiMessageLoop& loop);

    void OnViewChanged(const page::PageView& view) override;
    // Shows what the view holds now, if anything is still to be shown.
    void FollowNow();

    // For the tests and the screenshot: the control with the id.
    QWidget* Control(int id) const;
    QWidget* PageWidget() const { return pageWidget_; }
    GuiBanner& Banner() const { return *banner_; }
    // How many times a control's shown value was set since the window was made.
    int ControlUpdates() const { return updates_; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override;
    void accept() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Build();
    void Follow(const page::PageView& view);
    void FollowWaitCursor(const page::PageView& view);
    void RequestClose();

    page::CUpdatePage& page_;
    platform::MessageLoop& loop_;
    QTabWidget* tabs_ = nullptr;
    QWidget* pageWidget_ = nullptr;
    GuiBanner* banner_ = nullptr;
    std::map<int, QWidget*> controls_;
    std::map<int, std::string> shownTexts_;
    std::map<int, page::ProgressBar> shownBars_;
    std::map<int, bool> shownEnabled_;
    std::string shownTitle_;
    bool shownTopMost_ = false;
    bool waitCursorShown_ = false;
    int updates_ = 0;
    std::chrono::milliseconds framePeriod_;
    std::chrono::milliseconds lastFollow_{};
    bool behind_ = false;  // the view changed since the window last followed
    QTimer trailing_;
};

}  // namespace overta::gui
