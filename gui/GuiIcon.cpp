#include "gui/GuiIcon.h"

// The icon file is compiled into this static library (ToolIcon.qrc); a
// static library's resources are registered by hand before their first use.
static void RegisterToolIcon() { Q_INIT_RESOURCE(ToolIcon); }

namespace overta::gui {

QIcon ToolIcon() {
    static const bool registered = (RegisterToolIcon(), true);
    (void)registered;
    return QIcon(QStringLiteral(":/overta/oVertaUpdate.ico"));
}

}  // namespace overta::gui
