// Icon 128: the tools' own icon, drawn here (a blue controller face with a
// white downward arrow: firmware going into the device).
#pragma once

#include <QIcon>

namespace overta::gui {

QIcon ToolIcon();

}  // namespace overta::gui
