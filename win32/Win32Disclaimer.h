// The start-up disclaimer as the system's own window, on a thread of its
// own: the class "AboutKORUWindow" (PlainWindowClass.h), a window with
// caption and system menu only, 600 x 550 on the outside, centred on the
// primary screen, titled "Declaration and Disclaimer" with the tool's icon
// 128. The thread's loop takes the window's messages one at a time, paints
// at most every 100 ms from the client size (DisclaimerLayout.h: the frame,
// the red text in bold Arial 16, the two drawn buttons) into an off-screen
// picture copied to the window in one transfer, and sleeps 10 ms per turn.
// The press and release logic is the disclaimer session's.
//
// With its buttons, start-up waits for the thread; without, the window
// stays until StopDisclaimer. Only the window's thread uses the session
// while it runs; StopDisclaimer asks it to end through a flag of its own
// and waits for it before it touches the session.
#pragma once

#include <windows.h>

#include <atomic>
#include <string>
#include <string_view>
#include <thread>

#include "updater/workflow/Disclaimer.h"
#include "updater/workflow/DisclaimerSession.h"
#include "win32/GdiDrawing.h"

namespace overta::win32 {

// Paints the disclaimer into `picture`, resized to the client size, in
// `font` (bold Arial 16: kDisclaimerFontFace, ...).
void PaintDisclaimer(OffscreenPicture& picture, const GdiFont& font, std::string_view text,
                     const workflow::DisclaimerLayout& layout,
                     int width, int height, bool withButtons);

class Win32Disclaimer final : public workflow::Disclaimer {
public:
    Win32Disclaimer(std::string_view text, std::string recordPath, platform::DebugOutput& debug);
    ~Win32Disclaimer() override;

    void StartDisclaimer() override;
    void StopDisclaimer() override;

    // The window while its thread runs (for the tests), else nullptr.
    HWND Window() const { return window_.load(); }

private:
    static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    void RunWindowThread();
    void Paint(HWND window, const GdiFont& font);

    std::string text_;
    workflow::DisclaimerSession session_;
    std::thread thread_;
    std::atomic<bool> stop_{false};
    std::atomic<HWND> window_{nullptr};
    OffscreenPicture picture_;
};

}  // namespace overta::win32
