// Shared pieces of the uniformity-tool tests: a warning that records what it
// was asked to do, a temporary folder, file helpers and a services bundle on
// virtual time with scripted boxes.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "platform/CaptureDebugOutput.h"
#include "platform/ScriptedMessageBoxes.h"
#include "platform/VirtualTimeMessageLoop.h"
#include "suite/DontTouchWarning.h"
#include "suite/SuiteServices.h"
#include "tests/support/TestFolder.h"

namespace overta::suite::test {

// Records each Show as "show <text>" and each Hide as "hide", in call order, so a test can compare
// the whole sequence; the table tests expect exactly {"show Don't Touch Screen!"}.
class RecordingWarning final : public DontTouchWarning {
public:
    void Show(std::string_view text) override { events.push_back("show " + std::string(text)); }
    void Hide() override { events.push_back("hide"); }
    std::vector<std::string> events;
};

// Each instance gets its own folder from MakeTestFolder and deletes it, with everything inside,
// when destroyed.
class TempFolder {
public:
    TempFolder() : path_(overta::testing::MakeTestFolder("suite-test")) {}
    ~TempFolder() {
        // The error_code overload of remove_all reports failure here instead of throwing, so a
        // folder that cannot be removed never throws out of the destructor.
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    // With a trailing '/', as the program folder is given.
    std::string Folder() const { return path_.string() + "/"; }
    const std::filesystem::path& Path() const { return path_; }

private:
    std::filesystem::path path_;
};

inline std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    // A missing file leaves the stream failed, so the iterator range is empty and the result is an
    // empty string; binary mode keeps line endings exactly as stored.
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline std::string DataFile(const std::string& name) { return std::string(SUITE_TEST_DATA) + "/" + name; }

// "offset value" lines (decimal offset, hex value) of every byte that is
// not 0; '#' starts a comment.
inline std::vector<std::uint8_t> ReadNonZeroBytes(const std::string& path, std::size_t size) {
    // Bytes no line names stay 0. An offset at or past size throws std::out_of_range through at().
    // A line that lacks either word is skipped. For example, "10 ff # x" sets byte 10 to 255.
    std::vector<std::uint8_t> bytes(size, 0);
    std::istringstream in(ReadFile(path));
    std::string line;
    while (std::getline(in, line)) {
        // With no '#', find gives npos and substr(0, npos) keeps the whole line.
        line = line.substr(0, line.find('#'));
        std::istringstream words(line);
        std::size_t offset = 0;
        std::string value;
        if (words >> offset >> value) bytes.at(offset) = static_cast<std::uint8_t>(std::stoul(value, nullptr, 16));
    }
    return bytes;
}

inline std::vector<std::filesystem::path> FilesIn(const std::filesystem::path& folder) {
    std::vector<std::filesystem::path> files;
    // Only top-level entries are listed, by file name alone and in the order the directory
    // iterator yields them.
    for (const auto& entry : std::filesystem::directory_iterator(folder)) files.push_back(entry.path().filename());
    return files;
}

// Members are built in declaration order, so loop exists before boxes takes it, and folder exists
// before services takes folder.Folder(). The last services argument carries the process id.
struct ServicesOnVirtualTime {
    explicit ServicesOnVirtualTime(device::HidBridge& bridge, std::vector<std::string> arguments = {})
        : boxes(loop),
          services{bridge, loop, boxes, debug, warning, folder.Folder(), std::move(arguments),
                   "OVERTA_8350_SUITE_TEST_" + std::to_string(::getpid())} {}

    platform::VirtualTimeMessageLoop loop;
    platform::ScriptedMessageBoxes boxes;
    platform::CaptureDebugOutput debug;
    RecordingWarning warning;
    TempFolder folder;
    SuiteServices services;

    std::vector<std::string> BoxTexts() const {
        std::vector<std::string> texts;
        // Each entry reads "[caption] text", for example "[ERROR] Create Uniformity Table
        // fail!!(Point is too much)".
        for (const auto& box : boxes.Shown()) texts.push_back("[" + box.caption + "] " + box.text);
        return texts;
    }
};

}  // namespace overta::suite::test
