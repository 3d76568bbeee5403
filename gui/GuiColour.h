// The tools' colours as Qt's.
#pragma once

#include <QColor>

#include "platform/Rgb.h"

namespace overta::gui {

inline QColor ToQColor(const platform::Rgb& rgb) { return QColor(rgb.red, rgb.green, rgb.blue); }

}  // namespace overta::gui
