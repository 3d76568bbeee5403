#include "gui/GuiFrontEnd.h"

#include <QApplication>

#include <xcb/xcb.h>

#include <cstdlib>
#include <string_view>

#include "console/ConsolePausePrompt.h"
#include "gui/GuiDisclaimer.h"
#include "gui/GuiDontTouchWarning.h"
#include "gui/GuiFileDialog.h"
#include "gui/GuiFonts.h"
#include "gui/GuiIcon.h"
#include "gui/GuiMessageBoxes.h"
#include "gui/GuiMessageLoop.h"
#include "gui/GuiPageView.h"
#include "platform/ProgramFolder.h"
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

// Whether the X server Qt is about to use answers. Only the X11 platform is
// checked (the one Qt takes when DISPLAY is set and nothing else is asked
// for); Wayland and the others decide for themselves.
bool DisplayAnswers(std::string* error) {
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    const std::string_view asked = platform ? platform : "";
    const char* display = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    const bool x11 = asked.substr(0, 3) == "xcb" || (asked.empty() && !(wayland && *wayland));
    if (!x11 || display == nullptr || *display == '\0') return true;
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    const bool answers = xcb_connection_has_error(connection) == 0;
    xcb_disconnect(connection);
    if (!answers && error) *error = std::string("cannot open the display ") + display;
    return answers;
}

std::string DisclaimerRecordPath() {
    const std::string configFolder = platform::ConfigFolder();
    return configFolder.empty() ? std::string() : workflow::AcceptanceRecordPath(configFolder);
}

class GuiUpdateFrontEnd final : public UpdateFrontEnd {
public:
    GuiUpdateFrontEnd(int& argc, char** argv, platform::DebugOutput& debug)
        : app_(MakeApplication(argc, argv)),
          boxes_(loop_, [this](platform::Window*) -> QWidget* { return view_.get(); }),
          fileDialog_(loop_, [this](platform::Window*) -> QWidget* { return view_.get(); }),
          disclaimer_(workflow::kDisclaimerText, DisclaimerRecordPath(), debug) {}

    platform::MessageLoop& Loop() override { return loop_; }
    platform::MessageBoxes& Boxes() override { return boxes_; }
    platform::FileDialog& Files() override { return fileDialog_; }
    platform::PausePrompt& Pause() override { return pause_; }
    workflow::Disclaimer& Disclaimer() override { return disclaimer_; }

    void Attach(page::CUpdatePage& page) override {
        view_ = GuiPageView::Open(page, loop_);
    }
    void Detach(page::CUpdatePage& page) override {
        page.View().RemoveObserver(view_.get());
        view_.reset();
    }

private:
    std::unique_ptr<QApplication> app_;
    GuiMessageLoop loop_;
    std::unique_ptr<GuiPageView> view_;
    GuiMessageBoxes boxes_;
    GuiFileDialog fileDialog_;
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
                                                      std::string* error) {
    if (!DisplayAnswers(error)) return nullptr;
    return std::make_unique<GuiUpdateFrontEnd>(argc, argv, debug);
}

std::unique_ptr<suite::SuiteFrontEnd> MakeGuiSuiteFrontEnd(int& argc, char** argv, std::string* error) {
    if (!DisplayAnswers(error)) return nullptr;
    return std::make_unique<GuiSuiteFrontEnd>(argc, argv);
}

}  // namespace overta::gui
