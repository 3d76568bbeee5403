// Dialog template 129 in dialog units and their conversion to pixels, as
// the desktop's dialog manager converts them: x * baseX / 4 and
// y * baseY / 8, rounded to the nearest pixel.
//
// The base units are the System font's, 8 x 16 pixels at 96 dpi
// (kDialogBaseUnits), whatever face draws the text. The template names
// "System" at 10 points, and for that face the dialog manager takes the base
// units of the system font itself rather than measuring the named size: the
// System font is a raster font with one size. So the page measures
// 284 * 8 / 4 = 568 by 164 * 16 / 8 = 328 pixels, the size it was laid out
// at. The text is drawn in the Arial stand-in (GuiFonts.h) at 13 pixels (10
// points at 96 dpi); its own average width and height would give other
// units (Liberation Sans: 8 x 15, a page 20 pixels too short), so they are
// not measured from it.
//
// The template itself (its controls and their rectangles) is the page's:
// updater/page/PageTemplate.h.
#pragma once

#include <QFont>
#include <QRect>

#include "updater/page/PageTemplate.h"

namespace overta::gui {

using page::kTemplateHeight;
using page::kTemplateWidth;
inline constexpr int kDialogFontPixels = 13;

struct BaseUnits {
    int x = 0;
    int y = 0;
};

// The System font's average character width and height at 96 dpi.
inline constexpr BaseUnits kDialogBaseUnits{8, 16};

// The face and size the page's text is drawn in.
QFont DialogFont();

// A rectangle of dialog units (left, top, width, height) in pixels.
QRect MapDialogRect(const QRect& units, BaseUnits base);
inline QRect MapDialogRect(const page::DialogRect& units, BaseUnits base) {
    return MapDialogRect(QRect(units.left, units.top, units.width, units.height), base);
}

}  // namespace overta::gui
