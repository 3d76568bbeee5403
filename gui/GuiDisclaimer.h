// The start-up disclaimer as a window: 600 x 550 on the outside (caption
// and frame included), centred on the primary screen, caption and system
// menu only, titled "Declaration and Disclaimer", with the tool's icon. Its
// loop runs until the session asks to close: it takes the window's events,
// paints at most every 100 ms from the client size (DisclaimerLayout.h: the
// frame, the red text, the two drawn buttons) into an off-screen image and
// shows it, and sleeps 10 ms per turn. The press and release logic is the
// disclaimer session's, unchanged.
//
// The desktop runs this loop on a thread of its own while start-up waits for
// it; windows here belong to the program's main thread, so the loop runs
// there, and start-up waits for it just the same.
#pragma once

#include <QImage>
#include <QWidget>

#include <memory>
#include <string>
#include <string_view>

#include "updater/workflow/Disclaimer.h"
#include "updater/workflow/DisclaimerSession.h"

namespace overta::gui {

// Paints the disclaimer into an image of the client size.
QImage PaintDisclaimer(std::string_view text, const workflow::DisclaimerLayout& layout, int width, int height,
                       bool withButtons);

class DisclaimerWindow final : public QWidget {
public:
    DisclaimerWindow(workflow::DisclaimerSession& session, std::string_view text, bool withButtons);

    // One paint of the loop: lays the session out for the client size and
    // draws the picture.
    void Paint();
    const QImage& Picture() const { return picture_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    // Sizes the client so that the window, frame included, is 600 x 550.
    void FitInsideOuterSize();

    workflow::DisclaimerSession& session_;
    std::string text_;
    bool withButtons_;
    QImage picture_;
};

class GuiDisclaimer final : public workflow::Disclaimer {
public:
    GuiDisclaimer(std::string_view text, std::string recordPath, platform::DebugOutput& debug);
    ~GuiDisclaimer() override;

    void StartDisclaimer() override;
    void StopDisclaimer() override;

private:
    void RunWindowLoop();

    std::string text_;
    workflow::DisclaimerSession session_;
    std::unique_ptr<DisclaimerWindow> window_;
};

}  // namespace overta::gui
