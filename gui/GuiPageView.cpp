/*
 * Builds the update sheet's widgets from the page template and keeps them in step with the page's
 * view through a ViewFollower. The follower calls the Show* methods; when it holds a change back
 * for the frame period, the single-shot trailing_ timer later calls FollowNow to show it. An
 * application-wide event filter passes letter key-downs to the page before Qt's own handling.
 * Every way of closing the sheet becomes a quit request on the loop, and the window itself stays
 * open.
 */
#include "gui/GuiPageView.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>
#include <QWindow>

#include "gui/DialogUnits.h"
#include "gui/GuiBanner.h"
#include "gui/GuiIcon.h"
#include "gui/GuiMessageLoop.h"
#include "platform/MessageLoop.h"
#include "platform/SystemClock.h"
#include "updater/page/UpdatePage.h"

namespace overta::gui {

using namespace page;

GuiPageView::GuiPageView(CUpdatePage& page, platform::MessageLoop& loop, std::chrono::milliseconds framePeriod)
    : page_(page), loop_(loop), follower_(*this, framePeriod) {
    // One shot per held-back change: OnViewChanged restarts it, and FollowNow stops it.
    trailing_.setSingleShot(true);
    connect(&trailing_, &QTimer::timeout, this, [this] { FollowNow(); });
    setWindowIcon(ToolIcon());
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    Build();
    // Installed on the whole application, because the key-downs are caught at the window handle
    // rather than at the dialog.
    qApp->installEventFilter(this);
    // The view is followed from construction, so the sheet is filled in before it is ever shown.
    follower_.Follow(page_.View(), platform::MonotonicMs());
}

std::unique_ptr<GuiPageView> GuiPageView::Open(CUpdatePage& page, GuiMessageLoop& loop) {
    auto window = std::make_unique<GuiPageView>(page, loop);
    page.View().AddObserver(window.get());
    // The QPointer turns null if the window is destroyed before the loop starts running, and then
    // nothing is shown.
    loop.WhenRunning([shown = QPointer<GuiPageView>(window.get())] {
        if (shown == nullptr) return;
        shown->FollowNow();
        shown->show();
    });
    return window;
}

GuiPageView::~GuiPageView() {
    qApp->removeEventFilter(this);
    // The override cursor is a stack, so a wait cursor still pushed when the window goes is popped
    // here.
    if (follower_.WaitCursorShown()) QApplication::restoreOverrideCursor();
}

void GuiPageView::Build() {
    setFont(DialogFont());
    const BaseUnits base = kDialogBaseUnits;
    auto* layout = new QVBoxLayout(this);
    tabs_ = new QTabWidget(this);
    pageWidget_ = new QWidget;
    // The page area gets the template's size in pixels, and every item is placed by absolute
    // geometry inside it.
    pageWidget_->setFixedSize(MapDialogRect(QRect(0, 0, kTemplateWidth, kTemplateHeight), base).size());
    tabs_->addTab(pageWidget_, "Update");
    layout->addWidget(tabs_);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Apply,
                                         this);
    buttons->button(QDialogButtonBox::Apply)->setEnabled(false);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    // With a fixed size constraint, the sheet takes the layout's size and cannot be resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // Items with no text get an empty QString.
    for (const TemplateItem& item : PageTemplate()) {
        QWidget* widget = nullptr;
        const QString text = item.text ? QString::fromUtf8(item.text) : QString();
        switch (item.kind) {
            case ItemKind::Group: widget = new QGroupBox(text, pageWidget_); break;
            case ItemKind::Label: widget = new QLabel(text, pageWidget_); break;
            case ItemKind::CentredText: {
                auto* label = new QLabel(text, pageWidget_);
                label->setAlignment(Qt::AlignCenter);
                widget = label;
                break;
            }
            case ItemKind::RightText: {
                auto* label = new QLabel(text, pageWidget_);
                label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
                widget = label;
                break;
            }
            case ItemKind::Bar:
            case ItemKind::SmoothBar: {
                auto* bar = new QProgressBar(pageWidget_);
                bar->setTextVisible(false);
                bar->setRange(0, 100);
                bar->setValue(0);
                widget = bar;
                break;
            }
            case ItemKind::Banner: widget = banner_ = new GuiBanner(pageWidget_); break;
            case ItemKind::Button: {
                auto* button = new QPushButton(text, pageWidget_);
                button->setEnabled(false);
                widget = button;
                break;
            }
        }
        widget->setGeometry(MapDialogRect(item.units, base));
        widget->setVisible(item.visible);
        // Groups and labels go to the bottom of the stacking order, so the controls placed over
        // their area stay on top.
        if (item.kind == ItemKind::Group || item.kind == ItemKind::Label) {
            widget->lower();
        }
        // Only items with an id can be reached later through Control; the id is also the object
        // name, as a decimal string.
        if (item.id != kNoControlId) {
            widget->setObjectName(QString::number(item.id));
            controls_[item.id] = widget;
        }
    }
}

// Null for an id that has no control.
QWidget* GuiPageView::Control(int id) const {
    const auto found = controls_.find(id);
    return found == controls_.end() ? nullptr : found->second;
}

void GuiPageView::OnViewChanged(const PageView& view) {
    // Changed is true when the follower held the change back; the timer then shows it one frame
    // period later, unless another FollowNow comes first.
    if (follower_.Changed(view, platform::MonotonicMs())) {
        trailing_.start(static_cast<int>(follower_.FramePeriod().count()));
    }
}

void GuiPageView::FollowNow() {
    // Stopped first, so a pending trailing shot does not follow the view again after this.
    trailing_.stop();
    follower_.FollowNow(page_.View(), platform::MonotonicMs());
}

void GuiPageView::ShowWaitCursor(bool waiting) {
    if (waiting) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
    } else {
        QApplication::restoreOverrideCursor();
    }
}

void GuiPageView::ShowText(ControlId id, const std::string& text) {
    // qobject_cast gives null for a control that is not a label or is missing, and then the text
    // is dropped.
    if (auto* label = qobject_cast<QLabel*>(Control(id))) label->setText(QString::fromStdString(text));
}

void GuiPageView::ShowBar(ControlId id, const ProgressBar& bar) {
    auto* widget = static_cast<QProgressBar*>(Control(id));
    widget->setRange(bar.lower, bar.upper);
    widget->setValue(bar.position);
}

void GuiPageView::ShowEnabled(ControlId id, bool enabled) { Control(id)->setEnabled(enabled); }

void GuiPageView::ShowTitle(const std::string& title) { setWindowTitle(QString::fromStdString(title)); }

void GuiPageView::ShowTopMost(bool topMost) {
    // Read before the flag changes, since changing it hides the window.
    const bool wasVisible = isVisible();
    setWindowFlag(Qt::WindowStaysOnTopHint, topMost);
    if (wasVisible) show();  // a changed window flag hides the window
}

void GuiPageView::ShowBanner(const page::Banner& banner) { banner_->Show(banner); }

bool GuiPageView::eventFilter(QObject* watched, QEvent* event) {
    // The page looks at every key-down of its window before the window's own
    // handling, whichever control has the focus. Each key-down comes to the
    // window once, from the window system, before Qt hands it to the focused
    // control and on up its parents; so it is taken here, at the window, and
    // every press counts, a held key's repeats included.
    if (event->type() == QEvent::KeyPress && watched == windowHandle()) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const auto modifiers = key->modifiers();
        const int code = key->key();
        // Only the letters A to Z reach the page: Qt::Key_L, for example, is Key_A plus 11, which
        // gives 'A' + 11 = 'L'.
        if (code >= Qt::Key_A && code <= Qt::Key_Z) {
            page_.PreTranslateKeyDown(static_cast<char>('A' + (code - Qt::Key_A)),
                                      modifiers.testFlag(Qt::ControlModifier), modifiers.testFlag(Qt::AltModifier));
        }
    }
    // The event is never consumed here, so Qt goes on to deliver it as usual.
    return QDialog::eventFilter(watched, event);
}

// The loop ends with exit code 0, whichever way the close was asked for.
void GuiPageView::RequestClose() { loop_.Quit(0); }

void GuiPageView::closeEvent(QCloseEvent* event) {
    // Ignoring the event keeps the window open; it goes when the page releases it.
    event->ignore();
    RequestClose();
}

// Overridden so that OK and Cancel do not finish the dialog themselves and only ask the loop to
// quit.
void GuiPageView::reject() { RequestClose(); }
void GuiPageView::accept() { RequestClose(); }

}  // namespace overta::gui
