// The open-file dialog on a terminal.
#pragma once

#include <cstdio>
#include <optional>
#include <string>

#include "console/TerminalInput.h"
#include "platform/FileDialog.h"

namespace overta::console {

// On a terminal: shows the filter and asks for a path; an empty answer or
// the end of input cancels. Without a terminal nobody can pick: cancelled.
// Unlike the desktop dialog it holds the loop while it waits for the line.
class ConsoleFileDialog final : public platform::FileDialog {
public:
    ConsoleFileDialog(TerminalInput& in, std::FILE* out);
    std::optional<std::string> OpenFile(const platform::FileDialogRequest& request) override;

private:
    TerminalInput& in_;
    std::FILE* out_;
};

}  // namespace overta::console
