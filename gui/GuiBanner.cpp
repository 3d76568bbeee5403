#include "gui/GuiBanner.h"

#include <QPainter>

#include "gui/GuiFonts.h"
#include "updater/page/PageControls.h"

namespace overta::gui {

namespace {
constexpr int kBannerFontHeight = 20;
constexpr int kBannerFontWeight = 700;
}  // namespace

std::optional<QColor> BannerFill(page::BannerColour colour) {
    switch (colour) {
        case page::BannerColour::Blue: return QColor(0, 0, 255);
        case page::BannerColour::Green: return QColor(0, 128, 0);
        case page::BannerColour::Red: return QColor(255, 0, 0);
        case page::BannerColour::None: break;
    }
    return std::nullopt;
}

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
        image_.fill(palette().window().color());
    }
    if (image_.isNull()) return;
    const auto fill = BannerFill(banner_.colour);
    if (fill) {
        QPainter painter(&image_);
        painter.fillRect(image_.rect(), *fill);
        painter.setFont(font_);
        painter.setPen(Qt::white);
        // One line: the status text's own line break ("Device installed.\r\n")
        // is not a second line.
        QString text = QString::fromStdString(banner_.text);
        text.remove('\r');
        text.replace('\n', ' ');
        painter.drawText(image_.rect(), Qt::AlignCenter | Qt::TextSingleLine, text.trimmed());
    }
    update();
}

void GuiBanner::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.drawImage(0, 0, image_);
}

}  // namespace overta::gui
