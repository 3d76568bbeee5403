// The open-file dialog as a window: the filter's pairs as Qt's name filters
// ("display name (pattern)", same entries, same order; a pattern's ';' list
// becomes Qt's blank-separated one), of which the list of file types shows
// only the display names, as written; the initial name in the name field,
// existing files only. Modal to its owner while the loop's timers tick on.
//
// The default-extension text the page passes ("oVerta Firmware Image") is
// not an extension and names one only by accident on the desktop; only files
// that exist can be chosen here, so no extension is ever added.
#pragma once

#include <QStringList>

#include <functional>
#include <memory>

#include "platform/FileDialog.h"

class QFileDialog;
class QWidget;

namespace overta::gui {

class GuiMessageLoop;

// The filter text as Qt's name filters.
QStringList NameFilters(std::string_view filter);

class GuiFileDialog final : public platform::FileDialog {
public:
    GuiFileDialog(GuiMessageLoop& loop, std::function<QWidget*(platform::Window*)> ownerWidget);
    std::optional<std::string> OpenFile(const platform::FileDialogRequest& request) override;

    // The dialog OpenFile runs, before it is shown.
    static std::unique_ptr<QFileDialog> Make(const platform::FileDialogRequest& request, QWidget* owner);

private:
    GuiMessageLoop& loop_;
    std::function<QWidget*(platform::Window*)> ownerWidget_;
};

}  // namespace overta::gui
