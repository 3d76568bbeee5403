// Helpers of the workflow tests: a scratch folder that is removed again, and
// a capture of everything an operation reports (log, debug lines, boxes).
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "updater/workflow/WorkflowOutput.h"
#include "tests/support/TestFolder.h"

namespace overta::workflow::test {

// Owns one test folder for its whole lifetime. Copying is deleted, and with it the implicit move,
// so only one object ever removes a given folder.
class ScratchFolder {
public:
    ScratchFolder() {
        // The trailing '/' lets Write, Read, Exists and Names join file names by plain
        // concatenation.
        path_ = overta::testing::MakeTestFolder("overta-workflow").string() + "/";
    }
    ~ScratchFolder() {
        // The error_code overload keeps remove_all from throwing inside a destructor. A folder it
        // cannot remove is simply left behind.
        std::error_code ignored;
        if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    // With its trailing '/', as the program folder is given.
    const std::string& Path() const { return path_; }

    void Write(const std::string& name, const std::string& bytes) const {
        // The temporary stream is flushed and closed at the end of this statement, so a Read right
        // after it sees the bytes. Binary mode means no newline translation.
        std::ofstream(path_ + name, std::ios::binary) << bytes;
    }
    std::string Read(const std::string& name) const {
        std::ifstream in(path_ + name, std::ios::binary);
        // A missing file opens a failed stream whose iterator equals the end iterator, so the
        // result is an empty string.
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    bool Exists(const std::string& name) const { return std::filesystem::exists(path_ + name); }
    // The names in the folder, temporary files of a failed write included.
    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        // directory_iterator yields entries in an unspecified order, so callers should compare the
        // names as a set, or sort them first.
        for (const auto& entry : std::filesystem::directory_iterator(path_)) {
            names.push_back(entry.path().filename().string());
        }
        return names;
    }

private:
    std::string path_;
};

// Holds owning string copies of one reported box, so tests can compare whole boxes with == once
// the callback has returned.
struct SeenBox {
    std::string text;
    std::string caption;
    platform::BoxIcon icon = platform::BoxIcon::None;
    bool owned = true;

    friend bool operator==(const SeenBox&, const SeenBox&) = default;
};

// Google Test calls PrintTo in failure messages. The icon is printed as its integer value.
inline void PrintTo(const SeenBox& box, std::ostream* os) {
    *os << "box \"" << box.text << "\" / \"" << box.caption << "\" icon " << static_cast<int>(box.icon)
        << (box.owned ? " owned" : " unowned");
}

struct CapturedOutput {
    std::string log;
    std::vector<std::string> debug;
    std::vector<SeenBox> boxes;

    // The lambdas capture this, so the returned WorkflowOutput writes into this very object. It
    // must not outlive it, nor be used after the object is copied or moved.
    WorkflowOutput Output() {
        return WorkflowOutput{
            [this](std::string_view text) { log += text; },
            [this](std::string_view text) { debug.emplace_back(text); },
            [this](const WorkflowBox& box) {
                boxes.push_back(SeenBox{std::string(box.text), std::string(box.caption), box.icon, box.owned});
            }};
    }
};

}  // namespace overta::workflow::test
