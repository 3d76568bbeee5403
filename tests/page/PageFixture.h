// A page on virtual time: the test loop, scripted boxes, captured debug
// lines and simulated controllers in the test process.
#pragma once

#include "device/InProcessBridge.h"
#include "platform/CaptureDebugOutput.h"
#include "platform/FileDialog.h"
#include "platform/PausePrompt.h"
#include "platform/ProcessRunner.h"
#include "platform/ScriptedMessageBoxes.h"
#include "platform/VirtualTimeMessageLoop.h"
#include "sim/SimProfile.h"
#include "updater/page/UpdatePage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <memory>
#include <string>
#include <vector>

namespace overta::page::testing {

inline sim::Fault FailAlways(sim::Operation operation) {
    sim::Fault fault;
    fault.kind = sim::Fault::Kind::FailAlways;
    fault.operation = operation;
    return fault;
}

class PageFixture : public ::testing::Test {
protected:
    PageFixture()
        : folder_(std::filesystem::temp_directory_path() /
                  (std::string("overta-page-") + ::testing::UnitTest::GetInstance()->current_test_info()->name())) {
        std::filesystem::remove_all(folder_);
        std::filesystem::create_directories(folder_);
    }
    ~PageFixture() override {
        page_.reset();
        std::filesystem::remove_all(folder_);
    }

    sim::SimController& AddController(const std::string& profileName) {
        return bridge_.AddController(sim::ProfileByName(profileName));
    }
    sim::SimController& AddController(sim::SimProfile profile) { return bridge_.AddController(std::move(profile)); }

    // A page as the program makes it, before its start sequence.
    CUpdatePage& MakePage(std::vector<std::string> arguments = {}) {
        page_ = std::make_unique<CUpdatePage>(
            PageServices{loop_, boxes_, debug_, bridge_, fileDialog_, processRunner_, pausePrompt_, folder_.string() + "/", std::move(arguments)});
        return *page_;
    }

    // A page after its start sequence.
    CUpdatePage& StartPage(std::vector<std::string> arguments = {}) {
        MakePage(std::move(arguments));
        started_ = page_->OnInitDialog();
        return *page_;
    }

    // A page after its start sequence, without what the start left pending
    // (the automatic run's first step, the timers), so that single
    // operations can be driven alone.
    CUpdatePage& StartPageQuietly(std::vector<std::string> arguments = {}) {
        StartPage(std::move(arguments));
        loop_.Forget(*page_);
        return *page_;
    }

    // A page with its start values, ready for single operations.
    CUpdatePage& PageWithStartValues() {
        MakePage();
        page_->InitPageValues();
        return *page_;
    }

    bool HasDebugLine(const std::string& line) const {
        const auto lines = debug_.Lines();
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }
    std::size_t CountDebugLines(const std::string& line) const {
        const auto lines = debug_.Lines();
        return static_cast<std::size_t>(std::count(lines.begin(), lines.end(), line));
    }
    std::vector<std::string> BoxTexts() const {
        std::vector<std::string> texts;
        for (const auto& box : boxes_.Shown()) texts.push_back(box.text);
        return texts;
    }

    platform::VirtualTimeMessageLoop loop_;
    platform::ScriptedMessageBoxes boxes_{loop_};
    platform::CaptureDebugOutput debug_;
    std::ostringstream nullOut_;
    platform::ScriptedFileDialog fileDialog_;
    platform::SpawnProcessRunner processRunner_;
    platform::TerminalPausePrompt pausePrompt_{-1, nullOut_};
    device::InProcessBridge bridge_{[this] { return loop_.ElapsedMs(); }};
    std::filesystem::path folder_;
    std::unique_ptr<CUpdatePage> page_;
    bool started_ = false;
};

}  // namespace overta::page::testing
