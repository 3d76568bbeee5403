#include "gui/GuiIcon.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace overta::gui {

namespace {
QPixmap Draw(int size) {
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal s = size;
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 255));
    painter.drawRoundedRect(QRectF(s * 0.06, s * 0.06, s * 0.88, s * 0.88), s * 0.16, s * 0.16);
    QPainterPath arrow;
    arrow.moveTo(s * 0.40, s * 0.18);
    arrow.lineTo(s * 0.60, s * 0.18);
    arrow.lineTo(s * 0.60, s * 0.50);
    arrow.lineTo(s * 0.76, s * 0.50);
    arrow.lineTo(s * 0.50, s * 0.80);
    arrow.lineTo(s * 0.24, s * 0.50);
    arrow.lineTo(s * 0.40, s * 0.50);
    arrow.closeSubpath();
    painter.setBrush(Qt::white);
    painter.drawPath(arrow);
    return pixmap;
}
}  // namespace

QIcon ToolIcon() {
    QIcon icon;
    for (const int size : {16, 32, 48}) icon.addPixmap(Draw(size));
    return icon;
}

}  // namespace overta::gui
