// Dialog template 129 in dialog units and their conversion to pixels, as
// the desktop framework converts them: from the dialog font's base units,
// the average character width ((width of "A".."Z" "a".."z") / 26 + 1) / 2
// and the character height, x * baseX / 4 and y * baseY / 8, rounded to the
// nearest pixel.
//
// The template's font is "System" at 10 points. No such face exists here;
// its stand-in is the Arial stand-in (GuiFonts.h) with the same character
// height, 10 points at 96 dots per inch = 13 pixels, so the page has the
// proportions it was laid out for.
//
// Where the visible controls sit inside the 284 x 164 units is the tool's
// own choice (their order and grouping are fixed): the two group boxes side
// by side on top, then the Erase and Download bars with their labels and
// percentages, the wait bar, the banner and the loop count at the bottom.
#pragma once

#include <QFont>
#include <QRect>

#include <string_view>
#include <vector>

#include "updater/page/PageControls.h"

namespace overta::gui {

inline constexpr int kTemplateWidth = 284;   // dialog units
inline constexpr int kTemplateHeight = 164;
inline constexpr int kDialogFontPixels = 13;

struct BaseUnits {
    int x = 0;
    int y = 0;
};

QFont DialogFont();
BaseUnits DialogBaseUnits(const QFont& font);

// A rectangle of dialog units (left, top, width, height) in pixels.
QRect MapDialogRect(const QRect& units, BaseUnits base);

enum class ItemKind { Group, Label, CentredText, RightText, Bar, SmoothBar, Banner, Button };

struct TemplateItem {
    int id;  // a control id, or 0 for a label or group box
    ItemKind kind;
    const char* text;
    QRect units;
    bool visible;
};

// Every control of the template, visible ones first.
const std::vector<TemplateItem>& PageTemplate();

}  // namespace overta::gui
