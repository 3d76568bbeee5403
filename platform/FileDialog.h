// The open-file dialog: the operator picks an image file.
//
// The filter is the desktop system's text of vertical-bar separated pairs of
// display name and pattern, ending in two bars ("KVC6810 Firmware Image|
// *.681p|*.*|*.*||"); the initial name may hold wildcards. nullopt means the
// dialog was cancelled.
#pragma once

#include "platform/Window.h"

#include <cstdio>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace overta::platform {

struct FileDialogRequest {
    Window* owner = nullptr;
    std::string filter;
    std::string initialName;
    std::string defaultExtension;
};

class FileDialog {
public:
    virtual ~FileDialog() = default;
    virtual std::optional<std::string> OpenFile(const FileDialogRequest& request) = 0;
};

// The (display name, pattern) pairs of a filter text.
std::vector<std::pair<std::string, std::string>> FilterPairs(std::string_view filter);

// For tests: answers from a script (a path, or nullopt for cancel) and keeps
// every request. With the script used up it cancels.
class ScriptedFileDialog final : public FileDialog {
public:
    void Script(std::optional<std::string> answer) { script_.push_back(std::move(answer)); }
    std::optional<std::string> OpenFile(const FileDialogRequest& request) override;
    const std::vector<FileDialogRequest>& Requests() const { return requests_; }

private:
    std::deque<std::optional<std::string>> script_;
    std::vector<FileDialogRequest> requests_;
};

}  // namespace overta::platform
