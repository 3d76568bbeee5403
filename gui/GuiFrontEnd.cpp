/*
 * Builds the Qt front ends of the updater and the suite once the X display is known to answer.
 * Each front end owns its QApplication, created first, and a message loop that its boxes and
 * dialogs run on. The updater's front end opens its page view on Attach and drops it on Detach;
 * its boxes and file dialog use that view as their owner while it exists.
 */
#include "gui/GuiFrontEnd.h"

#include <QApplication>

#include <unistd.h>
#include <xcb/xcb.h>

#include "console/ConsolePausePrompt.h"
#include "gui/GuiDisclaimer.h"
#include "gui/GuiDontTouchWarning.h"
#include "gui/GuiFileDialog.h"
#include "gui/GuiFonts.h"
#include "gui/GuiIcon.h"
#include "gui/GuiMessageBoxes.h"
#include "gui/GuiMessageLoop.h"
#include "gui/GuiPageView.h"
#include "updater/workflow/DisclaimerRecord.h"
#include "updater/workflow/DisclaimerText.h"

namespace overta::gui {

namespace {

std::unique_ptr<QApplication> MakeApplication(int& argc, char** argv) {
    auto app = std::make_unique<QApplication>(argc, argv);
    InstallFontSubstitutes();
    QApplication::setWindowIcon(ToolIcon());
    // The tools end when their work is done, not when a window closes.
    QApplication::setQuitOnLastWindowClosed(false);
    return app;
}

// Whether the X server the windows go to answers; an empty name: the windows
// go to no X server (the front-end choice decided which display they use).
bool DisplayAnswers(const std::string& x11Display, std::string* error) {
    if (x11Display.empty()) return true;
    // xcb_connect returns a connection object even when it fails, so the error is read from that
    // object and the connection is freed in either case.
    xcb_connection_t* connection = xcb_connect(x11Display.c_str(), nullptr);
    const bool answers = xcb_connection_has_error(connection) == 0;
    xcb_disconnect(connection);
    if (!answers && error) *error = "cannot open the display " + x11Display;
    return answers;
}

class GuiUpdateFrontEnd final : public UpdateFrontEnd {
public:
    GuiUpdateFrontEnd(int& argc, char** argv, platform::DebugOutput& debug)
        : app_(MakeApplication(argc, argv)),
          boxes_(loop_, [this](platform::Window*) -> QWidget* { return view_.get(); }),
          fileDialog_(loop_, [this](platform::Window*) -> QWidget* { return view_.get(); }),
          pause_(input_),
          disclaimer_(workflow::kDisclaimerText, workflow::UserAcceptanceRecordPath(), debug) {}

    platform::MessageLoop& Loop() override { return loop_; }
    platform::MessageBoxes& Boxes() override { return boxes_; }
    platform::FileDialog& Files() override { return fileDialog_; }
    platform::PausePrompt& Pause() override { return pause_; }
    workflow::Disclaimer& Disclaimer() override { return disclaimer_; }

    void Attach(page::CUpdatePage& page) override {
        view_ = GuiPageView::Open(page, loop_);
    }
    void Detach(page::CUpdatePage& page) override {
        // The view leaves the page's observers before it is destroyed, so the page holds no
        // observer pointing at a deleted widget.
        page.View().RemoveObserver(view_.get());
        view_.reset();
    }

private:
    // Declared first, so the application exists before the loop and every widget below it and is
    // destroyed after all of them.
    std::unique_ptr<QApplication> app_;
    GuiMessageLoop loop_;
    std::unique_ptr<GuiPageView> view_;
    GuiMessageBoxes boxes_;
    GuiFileDialog fileDialog_;
    console::TerminalInput input_{STDIN_FILENO};
    console::ConsolePausePrompt pause_;
    GuiDisclaimer disclaimer_;
};

class GuiSuiteFrontEnd final : public suite::SuiteFrontEnd {
public:
    GuiSuiteFrontEnd(int& argc, char** argv)
        : app_(MakeApplication(argc, argv)), boxes_(loop_, [](platform::Window*) -> QWidget* { return nullptr; }) {}

    platform::MessageLoop& Loop() override { return loop_; }
    platform::MessageBoxes& Boxes() override { return boxes_; }
    suite::DontTouchWarning& Warning() override { return warning_; }

private:
    std::unique_ptr<QApplication> app_;
    GuiMessageLoop loop_;
    GuiMessageBoxes boxes_;
    GuiDontTouchWarning warning_;
};

}  // namespace

std::unique_ptr<UpdateFrontEnd> MakeGuiUpdateFrontEnd(int& argc, char** argv, platform::DebugOutput& debug,
                                                      const std::string& x11Display, std::string* error) {
    // The display is checked before any QApplication exists, so the failure is reported here as
    // one line instead of Qt trying the display itself.
    if (!DisplayAnswers(x11Display, error)) return nullptr;
    return std::make_unique<GuiUpdateFrontEnd>(argc, argv, debug);
}

std::unique_ptr<suite::SuiteFrontEnd> MakeGuiSuiteFrontEnd(int& argc, char** argv, const std::string& x11Display,
                                                           std::string* error) {
    if (!DisplayAnswers(x11Display, error)) return nullptr;
    return std::make_unique<GuiSuiteFrontEnd>(argc, argv);
}

}  // namespace overta::gui
