// A modal dialog (a box, the file dialog) run the way the desktop runs one:
// it takes the input of its owner (or of the whole program when it has no
// owner), and while it is open the tool's message loop goes on delivering
// timer ticks and posted messages. A quit request closes it unanswered, as
// a quit message ends a desktop box's own loop.
#pragma once

#include <optional>

class QDialog;

namespace overta::gui {

class GuiMessageLoop;

// The dialog's result code; nullopt when a quit request closed it.
std::optional<int> RunModal(QDialog& dialog, GuiMessageLoop& loop);

}  // namespace overta::gui
