/*
 * Builds a Qt open-file dialog from the platform request, runs it modally through the message
 * loop, and returns the chosen path, or nothing when no file was chosen.
 */
#include "gui/GuiFileDialog.h"

#include <QFileDialog>

#include "gui/GuiMessageLoop.h"
#include "gui/GuiModal.h"

namespace overta::gui {

QStringList NameFilters(std::string_view filter) {
    QStringList filters;
    for (const auto& [name, pattern] : platform::FilterPairs(filter)) {
        QString patterns = QString::fromStdString(pattern);
        patterns.replace(';', ' ');
        filters << QString::fromStdString(name) + " (" + patterns.simplified() + ")";
    }
    return filters;
}

GuiFileDialog::GuiFileDialog(GuiMessageLoop& loop, std::function<QWidget*(platform::Window*)> ownerWidget)
    : loop_(loop), ownerWidget_(std::move(ownerWidget)) {}

std::unique_ptr<QFileDialog> GuiFileDialog::Make(const platform::FileDialogRequest& request, QWidget* owner) {
    auto dialog = std::make_unique<QFileDialog>(owner);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setOption(QFileDialog::ReadOnly, false);
    // The list shows each entry's display name as written, not Qt's
    // "name (pattern)": an entry named like a pattern ("*.66p") is shown as
    // that name whatever it matches.
    dialog->setOption(QFileDialog::HideNameFilterDetails, true);
    dialog->setNameFilters(NameFilters(request.filter));
    dialog->selectFile(QString::fromStdString(request.initialName));
    return dialog;
}

std::optional<std::string> GuiFileDialog::OpenFile(const platform::FileDialogRequest& request) {
    // The owner is mapped to a widget only when both a platform owner and a mapping exist;
    // otherwise the dialog has no parent.
    auto dialog = Make(request, request.owner && ownerWidget_ ? ownerWidget_(request.owner) : nullptr);
    const auto result = RunModal(*dialog, loop_);
    // No result, a rejected dialog or an empty selection give nullopt; otherwise the first
    // selected file, the only one in ExistingFile mode.
    if (!result || *result != QDialog::Accepted || dialog->selectedFiles().isEmpty()) return std::nullopt;
    return dialog->selectedFiles().front().toStdString();
}

}  // namespace overta::gui
