#include "gui/GuiModal.h"

#include <QDialog>

#include "gui/GuiMessageLoop.h"

namespace overta::gui {

namespace {
// How long one turn of the loop may idle before the dialog is looked at
// again; the dialog's own clicks end the idle wait at once anyway.
constexpr std::uint32_t kModalTurnMs = 20;
}  // namespace

std::optional<int> RunModal(QDialog& dialog, GuiMessageLoop& loop) {
    std::optional<int> result;
    QObject::connect(&dialog, &QDialog::finished, &dialog, [&result](int code) { result = code; });
    dialog.setWindowModality(dialog.parentWidget() ? Qt::WindowModal : Qt::ApplicationModal);
    dialog.show();
    while (!result) {
        if (loop.QuitPending()) {
            dialog.reject();
            return std::nullopt;
        }
        loop.RunFor(kModalTurnMs);
    }
    dialog.hide();
    return result;
}

}  // namespace overta::gui
