/*
 * Shows a platform message box as a modal QMessageBox run through the message loop. It maps the
 * platform's buttons and icons to Qt's, and maps the clicked button back to an answer.
 */
#include "gui/GuiMessageBoxes.h"

#include <QMessageBox>

#include "gui/DialogUnits.h"
#include "gui/GuiMessageLoop.h"
#include "gui/GuiModal.h"

namespace overta::gui {

using platform::BoxAnswer;
using platform::BoxButtons;
using platform::BoxIcon;

GuiMessageBoxes::GuiMessageBoxes(GuiMessageLoop& loop, std::function<QWidget*(platform::Window*)> ownerWidget)
    : loop_(loop), ownerWidget_(std::move(ownerWidget)) {}

void GuiMessageBoxes::Configure(QMessageBox& box, std::string_view text, std::string_view caption,
                                BoxButtons buttons, BoxIcon icon) {
    box.setWindowTitle(QString::fromUtf8(caption.data(), static_cast<qsizetype>(caption.size())));
    // The boxes speak in the page's font, not the toolkit's default face.
    box.setFont(DialogFont());
    // CR LF line breaks become the window's own; the text is otherwise shown as given.
    const std::string shown = platform::BoxText(text);
    box.setText(QString::fromStdString(shown));
    // Plain text keeps markup-like characters in a message from being read as rich text.
    box.setTextFormat(Qt::PlainText);
    switch (icon) {
        case BoxIcon::None: box.setIcon(QMessageBox::NoIcon); break;
        case BoxIcon::Error: box.setIcon(QMessageBox::Critical); break;
        case BoxIcon::Warning: box.setIcon(QMessageBox::Warning); break;
        case BoxIcon::Information: box.setIcon(QMessageBox::Information); break;
    }
    // Any button set other than YesNo gets a single OK button.
    if (buttons == BoxButtons::YesNo) {
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        // Yes is the default button, so pressing Enter answers Yes.
        box.setDefaultButton(QMessageBox::Yes);
    } else {
        box.setStandardButtons(QMessageBox::Ok);
    }
}

BoxAnswer GuiMessageBoxes::Show(platform::Window* owner, std::string_view text, std::string_view caption,
                                BoxButtons buttons, BoxIcon icon) {
    QMessageBox box(owner && ownerWidget_ ? ownerWidget_(owner) : nullptr);
    Configure(box, text, caption, buttons, icon);
    const std::optional<int> result = RunModal(box, loop_);
    // An OK box answers Ok however it was closed, even when RunModal gives no result.
    if (buttons == BoxButtons::Ok) return BoxAnswer::Ok;
    // Only a click on Yes counts; a Yes/No box closed any other way, or with no result, answers
    // No.
    return result && box.clickedButton() == box.button(QMessageBox::Yes) ? BoxAnswer::Yes : BoxAnswer::No;
}

}  // namespace overta::gui
