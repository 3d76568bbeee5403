#include "gui/GuiDisclaimer.h"

#include <QApplication>
#include <QCloseEvent>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QWindow>

#include <chrono>
#include <thread>

#include "gui/GuiColour.h"
#include "gui/GuiFonts.h"
#include "gui/GuiIcon.h"
#include "platform/SystemClock.h"

namespace overta::gui {

using namespace workflow;

namespace {

// A rectangle drawn as the desktop draws one with its default pen and brush:
// a one-pixel black outline over white, the right and bottom edges inside.
void DrawRectangle(QPainter& painter, const Rect& r) {
    painter.setPen(Qt::black);
    painter.setBrush(Qt::white);
    painter.drawRect(QRect(r.left, r.top, r.right - r.left - 1, r.bottom - r.top - 1));
}

QRect ToQRect(const Rect& r) { return QRect(r.left, r.top, r.right - r.left, r.bottom - r.top); }

}  // namespace

QImage PaintDisclaimer(std::string_view text, const DisclaimerLayout& layout, int width, int height,
                       bool withButtons) {
    QImage image(std::max(width, 1), std::max(height, 1), QImage::Format_RGB32);
    image.fill(ToQColor(kDisclaimerBackground));
    QPainter painter(&image);
    const QFont font = LogicalFont(kDisclaimerFontFace, kDisclaimerFontHeight, kDisclaimerFontWeight);
    painter.setFont(font);
    const QFontMetrics metrics(font);

    DrawRectangle(painter, layout.frame);
    painter.setPen(ToQColor(kDisclaimerTextColour));
    const QRect textArea = ToQRect(layout.text);
    painter.setClipRect(textArea);
    int y = textArea.top();
    for (const std::string_view line : DisclaimerLines(text)) {
        const QString shown = QString::fromUtf8(line.data(), static_cast<qsizetype>(line.size()));
        painter.drawText(QRect(textArea.left(), y, textArea.width(), metrics.height()),
                         Qt::AlignHCenter | Qt::AlignTop | Qt::TextSingleLine, shown);
        y += metrics.height();
    }
    painter.setClipping(false);

    if (withButtons) {
        for (const auto& [area, outer, label] : {std::tuple{layout.accept, layout.acceptOuter, kAcceptLabel},
                                                 std::tuple{layout.deny, layout.denyOuter, kDenyLabel}}) {
            DrawRectangle(painter, outer);
            DrawRectangle(painter, area);
            painter.setPen(ToQColor(kDisclaimerLabelColour));
            painter.drawText(ToQRect(area), Qt::AlignCenter | Qt::TextSingleLine,
                             QString::fromUtf8(label.data(), static_cast<qsizetype>(label.size())));
        }
    }
    return image;
}

DisclaimerWindow::DisclaimerWindow(DisclaimerSession& session, std::string_view text, bool withButtons)
    : QWidget(nullptr, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      session_(session),
      text_(text),
      withButtons_(withButtons) {
    setWindowTitle("Declaration and Disclaimer");
    setWindowIcon(ToolIcon());
    setAttribute(Qt::WA_OpaquePaintEvent);
    // The window's corner (its frame's) goes where the desktop puts it, and
    // the 600 x 550 are the outside of the window, caption and frame
    // included, as the desktop creates it. Qt sizes the client area, inside
    // the frame, so the client is the outer size less the frame, fitted
    // again once the window system has said how wide its frame is.
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QSize screenSize = screen ? screen->size() : QSize(kDisclaimerWindowWidth, kDisclaimerWindowHeight);
    const WindowPlacement place = DisclaimerWindowPlacement(screenSize.width(), screenSize.height());
    move(place.left, place.top);
    FitInsideOuterSize();
}

namespace {
// The client size of a window 600 x 550 on the outside with this frame.
QSize DisclaimerClientSize(const QMargins& frame) {
    return QSize(kDisclaimerWindowWidth - frame.left() - frame.right(),
                 kDisclaimerWindowHeight - frame.top() - frame.bottom());
}
}  // namespace

void DisclaimerWindow::FitInsideOuterSize() {
    const QWindow* handle = windowHandle();
    const QSize client = DisclaimerClientSize(handle ? handle->frameMargins() : QMargins());
    if (size() != client || minimumSize() != client) setFixedSize(client);  // no sizing border
}

void DisclaimerWindow::showEvent(QShowEvent*) { FitInsideOuterSize(); }

void DisclaimerWindow::Paint() {
    FitInsideOuterSize();
    session_.SetClientSize(width(), height());
    picture_ = PaintDisclaimer(text_, session_.Layout(), width(), height(), withButtons_);
    repaint();
}

void DisclaimerWindow::paintEvent(QPaintEvent*) {
    // The loop paints; the window only shows the last picture.
    QPainter painter(this);
    if (picture_.isNull()) {
        painter.fillRect(rect(), Qt::white);
    } else {
        painter.drawImage(0, 0, picture_);
    }
}

void DisclaimerWindow::mousePressEvent(QMouseEvent* event) {
    if (withButtons_ && event->button() == Qt::LeftButton) {
        session_.ButtonDown(event->position().toPoint().x(), event->position().toPoint().y());
    }
}

void DisclaimerWindow::mouseReleaseEvent(QMouseEvent* event) {
    if (withButtons_ && event->button() == Qt::LeftButton) {
        session_.ButtonUp(event->position().toPoint().x(), event->position().toPoint().y());
    }
}

void DisclaimerWindow::closeEvent(QCloseEvent* event) {
    event->ignore();  // the loop ends and takes the window away
    session_.CloseRequest();
}

GuiDisclaimer::GuiDisclaimer(std::string_view text, std::string recordPath, platform::DebugOutput& debug)
    : text_(text), session_(std::move(recordPath), debug) {}

GuiDisclaimer::~GuiDisclaimer() = default;

void GuiDisclaimer::StartDisclaimer() {
    if (!session_.Open(withButtons)) {
        accepted = session_.Accepted();
        return;
    }
    window_ = std::make_unique<DisclaimerWindow>(session_, text_, withButtons);
    window_->show();
    if (!withButtons) return;  // stays up until StopDisclaimer
    RunWindowLoop();
    window_.reset();
    session_.Finish();
    accepted = session_.Accepted();
}

void GuiDisclaimer::RunWindowLoop() {
    const platform::SystemClock clock;
    std::uint32_t lastPaint = clock.TickCount();
    while (!session_.CloseRequested()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        const std::uint32_t now = clock.TickCount();
        if (DisclaimerPaintDue(now, lastPaint)) {
            window_->Paint();
            lastPaint = clock.TickCount();
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(kDisclaimerLoopSleepMs));
    }
}

void GuiDisclaimer::StopDisclaimer() {
    session_.CloseRequest();
    window_.reset();
    session_.Finish();
}

}  // namespace overta::gui
