// A page on virtual time: the test loop, scripted boxes, captured debug
// lines and simulated controllers in the test process.
#pragma once

#include "sim/SimProfile.h"
#include "tests/page/TestView.h"
#include "tests/support/PageServiceDoubles.h"
#include "updater/page/UpdatePage.h"
#include "tests/support/TestFolder.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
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

class PageFixture : public ::testing::Test, protected overta::testing::PageServiceDoubles {
protected:
    PageFixture()
        : folder_(overta::testing::MakeTestFolder("overta-page")) {
        std::filesystem::remove_all(folder_);
        std::filesystem::create_directories(folder_);
    }
    ~PageFixture() override {
        view_.reset();
        page_.reset();
        std::filesystem::remove_all(folder_);
    }

    sim::SimController& AddController(const std::string& profileName) {
        return bridge_.AddController(sim::ProfileByName(profileName));
    }
    sim::SimController& AddController(sim::SimProfile profile) { return bridge_.AddController(std::move(profile)); }

    // A page as the program makes it, before its start sequence.
    CUpdatePage& MakePage(std::vector<std::string> arguments = {}) {
        view_.reset();
        page_ = std::make_unique<CUpdatePage>(Services(folder_, std::move(arguments)));
        view_ = AttachTestView(*page_);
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

    std::filesystem::path folder_;
    std::unique_ptr<CUpdatePage> page_;
    // Declared after the page: it lets go of the page before the page goes.
    std::unique_ptr<TestView> view_;
    bool started_ = false;
};

}  // namespace overta::page::testing
