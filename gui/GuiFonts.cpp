#include "gui/GuiFonts.h"

#include <QFontMetrics>

namespace overta::gui {

void InstallFontSubstitutes() { QFont::insertSubstitution("Arial", kArialStandIn); }

QFont LogicalFont(std::string_view face, int cellHeight, int weight) {
    QFont font(QString::fromUtf8(face.data(), static_cast<qsizetype>(face.size())));
    font.setWeight(static_cast<QFont::Weight>(weight));
    font.setStyleStrategy(QFont::PreferAntialias);
    // For cell 20 this tries 20, 19, and so on down, returning the first size that fits; if none
    // above 1 fits, size 1 is used.
    for (int pixels = cellHeight; pixels > 1; --pixels) {
        font.setPixelSize(pixels);
        const QFontMetrics metrics(font);
        if (metrics.ascent() + metrics.descent() <= cellHeight) return font;
    }
    font.setPixelSize(1);
    return font;
}

}  // namespace overta::gui
