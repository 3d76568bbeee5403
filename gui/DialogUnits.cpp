/*
 * Builds the page's dialog font and converts dialog-unit rectangles to pixels with the dialog
 * manager's rounded scaling.
 */
#include "gui/DialogUnits.h"

#include "gui/GuiFonts.h"

namespace overta::gui {

QFont DialogFont() {
    QFont font("Arial");
    font.setPixelSize(kDialogFontPixels);
    return font;
}

namespace {
// x * numerator / denominator rounded half away from zero.
int MulDiv(int x, int numerator, int denominator) {
    const long long product = static_cast<long long>(x) * numerator;
    const long long half = denominator / 2;
    return static_cast<int>(product >= 0 ? (product + half) / denominator : (product - half) / denominator);
}
}  // namespace

QRect MapDialogRect(const QRect& units, BaseUnits base) {
    const int left = MulDiv(units.left(), base.x, 4);
    const int top = MulDiv(units.top(), base.y, 8);
    // Right and bottom are scaled from the far edges rather than from the width and height, so
    // rectangles that meet in units still meet in pixels: left 3, width 5, base x 8 gives 6 to 16,
    // width 10.
    const int right = MulDiv(units.left() + units.width(), base.x, 4);
    const int bottom = MulDiv(units.top() + units.height(), base.y, 8);
    return QRect(left, top, right - left, bottom - top);
}

}  // namespace overta::gui
