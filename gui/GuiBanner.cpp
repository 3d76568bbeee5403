/*
 * Draws the status banner into an off-screen RGB32 image whenever its content or the widget's size
 * changes, and the paint event only copies that image to the screen. The bold font is built once,
 * at construction.
 */
#include "gui/GuiBanner.h"

#include <QPainter>

#include "gui/GuiColour.h"
#include "gui/GuiFonts.h"
#include "updater/page/PageControls.h"

namespace overta::gui {

namespace {
constexpr int kBannerFontHeight = 20;
constexpr int kBannerFontWeight = 700;
}  // namespace

QFont BannerFont() { return LogicalFont("Arial", kBannerFontHeight, kBannerFontWeight); }

GuiBanner::GuiBanner(QWidget* parent) : QWidget(parent), font_(BannerFont()) {
    setObjectName(QString::number(page::kIdcBanner));
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void GuiBanner::Show(const page::Banner& banner) {
    if (banner == banner_ && image_.size() == size()) return;
    banner_ = banner;
    Render();
}

void GuiBanner::resizeEvent(QResizeEvent*) { Render(); }

void GuiBanner::Render() {
    ++renders_;
    if (image_.size() != size()) {
        image_ = QImage(size(), QImage::Format_RGB32);
        // A new image starts in the window colour, so a banner that BannerFill leaves unfilled
        // shows the background; an image of unchanged size keeps its last drawing.
        image_.fill(palette().window().color());
    }
    // A zero-sized widget gives a null image, which cannot be painted on.
    if (image_.isNull()) return;
    if (const auto fill = page::BannerFill(banner_.colour)) {
        QPainter painter(&image_);
        painter.fillRect(image_.rect(), ToQColor(*fill));
        painter.setFont(font_);
        painter.setPen(Qt::white);
        painter.drawText(image_.rect(), Qt::AlignCenter | Qt::TextSingleLine,
                         QString::fromStdString(page::BannerLine(banner_.text)));
    }
    update();
}

void GuiBanner::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.drawImage(0, 0, image_);
}

}  // namespace overta::gui
