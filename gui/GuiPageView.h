// The update page as a window: the modal property sheet with its one page
// "Update", laid out from dialog template 129 (DialogUnits.h), following the
// page's view. What it shows comes only from the view: texts, bars, which
// buttons are enabled, the title, always-on-top, the banner and the wait
// cursor, set when and as the page's ViewFollower says (once per frame, only
// what changed; a change left behind is shown by a timer when the loop is
// idle).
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
#include "updater/page/ViewFollower.h"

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

class GuiPageView final : public QDialog, public page::PageViewObserver, private page::FollowingWindow {
public:
    static constexpr std::chrono::milliseconds kFramePeriod = page::ViewFollower::kFramePeriod;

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
    int ControlUpdates() const { return follower_.Updates(); }

protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override;
    void accept() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Build();
    void RequestClose();

    void ShowText(page::ControlId id, const std::string& text) override;
    void ShowBar(page::ControlId id, const page::ProgressBar& bar) override;
    void ShowEnabled(page::ControlId id, bool enabled) override;
    void ShowTitle(const std::string& title) override;
    void ShowTopMost(bool topMost) override;
    void ShowBanner(const page::Banner& banner) override;
    void ShowWaitCursor(bool waiting) override;

    page::CUpdatePage& page_;
    platform::MessageLoop& loop_;
    QTabWidget* tabs_ = nullptr;
    QWidget* pageWidget_ = nullptr;
    GuiBanner* banner_ = nullptr;
    std::map<int, QWidget*> controls_;
    page::ViewFollower follower_;
    QTimer trailing_;
};

}  // namespace overta::gui
