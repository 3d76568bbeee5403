/*
 * Builds the two terminal front ends. Each owns standard-input reading, a real-time message loop
 * and message boxes built on them; the update front end adds the file dialog, pause prompt,
 * disclaimer and a page view. The factories hand them out as their interfaces.
 */
#include "console/ConsoleFrontEnd.h"

#include <cstdio>

#include "console/ConsoleDisclaimer.h"
#include "console/ConsoleDontTouchWarning.h"
#include "console/ConsoleFileDialog.h"
#include "console/ConsoleMessageBoxes.h"
#include "console/ConsolePageView.h"
#include "console/ConsolePausePrompt.h"
#include "platform/RealTimeMessageLoop.h"
#include "platform/Terminal.h"
#include "console/TerminalInput.h"
#include "updater/workflow/DisclaimerRecord.h"
#include "updater/workflow/DisclaimerText.h"

namespace overta::console {

namespace {

class ConsoleUpdateFrontEnd final : public UpdateFrontEnd {
public:
    explicit ConsoleUpdateFrontEnd(platform::DebugOutput& debug)
        : boxes_(MakeConsoleMessageBoxes(loop_, input_)),
          fileDialog_(input_, stdout),
          pause_(input_),
          disclaimer_(input_, stdout, workflow::kDisclaimerText, workflow::UserAcceptanceRecordPath(), debug),
          view_(stdout, platform::PrepareTerminalOutput(platform::kStandardOutput)) {}

    platform::MessageLoop& Loop() override { return loop_; }
    platform::MessageBoxes& Boxes() override { return *boxes_; }
    platform::FileDialog& Files() override { return fileDialog_; }
    platform::PausePrompt& Pause() override { return pause_; }
    workflow::Disclaimer& Disclaimer() override { return disclaimer_; }
    // Registers the view as an observer of the page's view, so every change reaches it until
    // Detach removes it.
    void Attach(page::CUpdatePage& page) override { page.View().AddObserver(&view_); }
    void Detach(page::CUpdatePage& page) override { page.View().RemoveObserver(&view_); }

private:
    // Members are built in declaration order, so input_ and loop_ must stay above boxes_,
    // fileDialog_, pause_ and disclaimer_, whose construction takes references to them.
    TerminalInput input_{platform::kStandardInput};
    platform::RealTimeMessageLoop loop_;
    std::unique_ptr<platform::MessageBoxes> boxes_;
    ConsoleFileDialog fileDialog_;
    ConsolePausePrompt pause_;
    ConsoleDisclaimer disclaimer_;
    ConsolePageView view_;
};

class ConsoleSuiteFrontEnd final : public suite::SuiteFrontEnd {
public:
    ConsoleSuiteFrontEnd() : boxes_(MakeConsoleMessageBoxes(loop_, input_)), warning_(stdout) {}

    platform::MessageLoop& Loop() override { return loop_; }
    platform::MessageBoxes& Boxes() override { return *boxes_; }
    suite::DontTouchWarning& Warning() override { return warning_; }

private:
    // The same order rule holds here: boxes_ is built from input_ and loop_.
    TerminalInput input_{platform::kStandardInput};
    platform::RealTimeMessageLoop loop_;
    std::unique_ptr<platform::MessageBoxes> boxes_;
    ConsoleDontTouchWarning warning_;
};

}  // namespace

std::unique_ptr<UpdateFrontEnd> MakeConsoleUpdateFrontEnd(platform::DebugOutput& debug) {
    return std::make_unique<ConsoleUpdateFrontEnd>(debug);
}

std::unique_ptr<suite::SuiteFrontEnd> MakeConsoleSuiteFrontEnd() { return std::make_unique<ConsoleSuiteFrontEnd>(); }

}  // namespace overta::console
