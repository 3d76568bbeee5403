// Icon 128: the tools' own icon (a blue controller face with a white
// downward arrow: firmware going into the device), the same file the
// Windows resources carry (resources/oVertaUpdate.ico), built into the
// module.
#pragma once

#include <QIcon>

namespace overta::gui {

QIcon ToolIcon();

}  // namespace overta::gui
