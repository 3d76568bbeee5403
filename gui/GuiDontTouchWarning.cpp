/*
 * Shows the full-screen do-not-touch popup and hides it again. Show creates the popup on first use
 * and keeps it for later calls; each call draws the text once into an off-screen image of the
 * popup's size, and the paint event only copies that image. Show and Hide pump events themselves
 * because the caller's thread takes none afterwards.
 */
#include "gui/GuiDontTouchWarning.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QWindow>

#include "gui/GuiColour.h"
#include "gui/GuiFonts.h"

namespace overta::gui {

namespace {
constexpr int kNormalWeight = 400;
// How long Show waits for the window system to put the popup on screen: the
// tool's thread then sleeps while raw data arrive and takes no events.
constexpr int kExposeWaitMs = 500;

}  // namespace

QImage PaintDontTouch(std::string_view text, QSize size) {
    // A screen of zero size would give a null image; at least one pixel keeps the painter usable.
    QImage image(size.expandedTo(QSize(1, 1)), QImage::Format_RGB32);
    image.fill(ToQColor(suite::kWarningBackground));
    QPainter painter(&image);
    painter.setFont(LogicalFont(suite::kWarningFontFace, suite::kWarningFontHeight, kNormalWeight));
    painter.setPen(ToQColor(suite::kWarningTextColour));
    painter.drawText(image.rect(), Qt::AlignCenter | Qt::TextSingleLine,
                     QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
    return image;
}

DontTouchPopup::DontTouchPopup() : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    const QScreen* screen = QGuiApplication::primaryScreen();
    // Without a primary screen the popup covers 640 x 480 at the origin.
    setGeometry(screen ? screen->geometry() : QRect(0, 0, 640, 480));
}

void DontTouchPopup::Paint(std::string_view text) {
    picture_ = PaintDontTouch(text, size());
    ++paints_;
}

void DontTouchPopup::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.drawImage(0, 0, picture_);
}

GuiDontTouchWarning::GuiDontTouchWarning() = default;
GuiDontTouchWarning::~GuiDontTouchWarning() = default;

void GuiDontTouchWarning::Show(std::string_view text) {
    if (!popup_) popup_ = std::make_unique<DontTouchPopup>();
    popup_->Paint(text);
    popup_->show();
    QElapsedTimer waited;
    waited.start();
    // Events are pumped in slices of up to 10 ms until the window is exposed or the wait runs out,
    // so the repaint below reaches a visible window.
    while (!(popup_->windowHandle() && popup_->windowHandle()->isExposed()) && waited.elapsed() < kExposeWaitMs) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    popup_->repaint();
    QCoreApplication::processEvents();
}

void GuiDontTouchWarning::Hide() {
    if (!popup_) return;
    popup_->hide();
    QCoreApplication::processEvents();
}

}  // namespace overta::gui
