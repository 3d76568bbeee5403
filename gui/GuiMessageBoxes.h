// Message boxes as windows: caption, text, icon and OK or Yes/No, in the
// page's font (DialogUnits.h), modal to their owner (the page's window) or,
// with no owner, to the whole program. While a box is open the loop's
// timers go on ticking (GuiModal). A box that a quit request closes answers
// No to a question and OK to a notice.
#pragma once

#include <functional>

#include "platform/MessageBoxes.h"

class QMessageBox;
class QWidget;

namespace overta::gui {

class GuiMessageLoop;

class GuiMessageBoxes final : public platform::MessageBoxes {
public:
    // ownerWidget: the window that shows the owner, nullptr when it has none.
    GuiMessageBoxes(GuiMessageLoop& loop, std::function<QWidget*(platform::Window*)> ownerWidget);

    platform::BoxAnswer Show(platform::Window* owner, std::string_view text, std::string_view caption,
                             platform::BoxButtons buttons, platform::BoxIcon icon) override;

    // The box Show runs, before it is shown: for what the box looks like.
    static void Configure(QMessageBox& box, std::string_view text, std::string_view caption,
                          platform::BoxButtons buttons, platform::BoxIcon icon);

private:
    GuiMessageLoop& loop_;
    std::function<QWidget*(platform::Window*)> ownerWidget_;
};

}  // namespace overta::gui
