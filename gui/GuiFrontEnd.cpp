#include "gui/GuiFrontEnd.h"

#include <QApplication>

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
        view_ = std::make_unique<GuiPageView>(page, loop_);
        page.View().AddObserver(view_.get());
        view_->show();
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

std::unique_ptr<UpdateFrontEnd> MakeGuiUpdateFrontEnd(int& argc, char** argv, platform::DebugOutput& debug) {
    return std::make_unique<GuiUpdateFrontEnd>(argc, argv, debug);
}

std::unique_ptr<suite::SuiteFrontEnd> MakeGuiSuiteFrontEnd(int& argc, char** argv) {
    return std::make_unique<GuiSuiteFrontEnd>(argc, argv);
}

}  // namespace overta::gui
