/*
 * Builds the Windows front ends of the two tools. Each owns one Win32MessageLoop and hands it to
 * its boxes. The update tool also hands the loop to its file dialog, and gives both an owner
 * lookup that yields the sheet of the attached page view. Attach opens that view on the loop, and
 * Detach takes it off the page's observers before destroying it.
 */
#include "win32/Win32FrontEnd.h"

#include <windows.h>

#include "console/ConsolePausePrompt.h"
#include "console/TerminalInput.h"
#include "platform/Terminal.h"
#include "updater/workflow/DisclaimerRecord.h"
#include "updater/workflow/DisclaimerText.h"
#include "win32/Win32Disclaimer.h"
#include "win32/Win32DontTouchWarning.h"
#include "win32/Win32FileDialog.h"
#include "win32/Win32MessageBoxes.h"
#include "win32/Win32MessageLoop.h"
#include "win32/Win32PageView.h"

namespace overta::win32 {

namespace {

// Started from the desktop (Explorer, the Start menu), a console program
// gets a console of its own beside its windows; the operator would see an
// empty console window. A console this process alone is attached to is
// hidden; one it shares (a command prompt, a script) stays as it is.
void HideOwnConsole() {
    // Room for two is enough: GetConsoleProcessList returns the count of attached processes even
    // when the buffer is smaller, so 1 means this process alone.
    DWORD processes[2] = {};
    const HWND console = ::GetConsoleWindow();
    if (console != nullptr && ::GetConsoleProcessList(processes, 2) == 1) ::ShowWindow(console, SW_HIDE);
}

class Win32UpdateFrontEnd final : public UpdateFrontEnd {
public:
    // Members are built in declaration order: loop_ before the boxes and dialog that keep a
    // reference to it, and input_ before pause_, which is given it. The owner lookups read view_
    // only when a box or dialog opens, so none is owned before Attach or after Detach.
    explicit Win32UpdateFrontEnd(platform::DebugOutput& debug)
        : boxes_(loop_, [this](platform::Window*) { return view_ ? view_->Sheet() : nullptr; }),
          fileDialog_(loop_, [this](platform::Window*) { return view_ ? view_->Sheet() : nullptr; }),
          pause_(input_),
          disclaimer_(workflow::kDisclaimerText, workflow::UserAcceptanceRecordPath(), debug) {
        HideOwnConsole();
    }

    platform::MessageLoop& Loop() override { return loop_; }
    platform::MessageBoxes& Boxes() override { return boxes_; }
    platform::FileDialog& Files() override { return fileDialog_; }
    platform::PausePrompt& Pause() override { return pause_; }
    workflow::Disclaimer& Disclaimer() override { return disclaimer_; }

    void Attach(page::CUpdatePage& page) override { view_ = Win32PageView::Open(page, loop_); }
    void Detach(page::CUpdatePage& page) override {
        // The page stops notifying the view before the view is destroyed.
        page.View().RemoveObserver(view_.get());
        view_.reset();
    }

private:
    Win32MessageLoop loop_;
    std::unique_ptr<Win32PageView> view_;
    Win32MessageBoxes boxes_;
    Win32FileDialog fileDialog_;
    console::TerminalInput input_{platform::kStandardInput};
    console::ConsolePausePrompt pause_;
    Win32Disclaimer disclaimer_;
};

class Win32SuiteFrontEnd final : public suite::SuiteFrontEnd {
public:
    // With no owner lookup, every box of the suite tool is shown without an owner window.
    Win32SuiteFrontEnd() : boxes_(loop_, nullptr) {}

    platform::MessageLoop& Loop() override { return loop_; }
    platform::MessageBoxes& Boxes() override { return boxes_; }
    suite::DontTouchWarning& Warning() override { return warning_; }

private:
    Win32MessageLoop loop_;
    Win32MessageBoxes boxes_;
    Win32DontTouchWarning warning_;
};

}  // namespace

bool DesktopAnswers() {
    // Without WS_VISIBLE the 1×1 popup is never shown: it only tests creation and is destroyed at
    // once.
    const HWND probe = ::CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr,
                                         ::GetModuleHandleW(nullptr), nullptr);
    if (probe == nullptr) return false;
    ::DestroyWindow(probe);
    return true;
}

std::unique_ptr<UpdateFrontEnd> MakeWin32UpdateFrontEnd(platform::DebugOutput& debug) {
    return std::make_unique<Win32UpdateFrontEnd>(debug);
}

std::unique_ptr<suite::SuiteFrontEnd> MakeWin32SuiteFrontEnd() { return std::make_unique<Win32SuiteFrontEnd>(); }

}  // namespace overta::win32
