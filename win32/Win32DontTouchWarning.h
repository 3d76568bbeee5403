// The uniformity tool's do-not-touch popup as the system's own window: the
// class "oVerta8350Suit" (PlainWindowClass.h), a popup with no title and no
// extended style over the whole primary screen, made when first shown. It
// is painted once, when shown, into an off-screen picture: filled with
// (56, 191, 199), "Don't Touch Screen!" in Arial 60 (normal weight, ANSI
// character set, Swiss family) in (255, 60, 60) on a transparent
// background, centred on one line. The window only ever shows that picture,
// whenever the system asks it to repaint. Hidden when the table is done,
// destroyed when the tool ends.
#pragma once

#include <windows.h>

#include <string_view>

#include "suite/DontTouchWarning.h"
#include "win32/GdiDrawing.h"

namespace overta::win32 {

inline constexpr const wchar_t* kDontTouchWindowClass = L"oVerta8350Suit";

// Paints the warning into `picture`, resized to width x height.
void PaintDontTouch(OffscreenPicture& picture, std::string_view text, int width, int height);

class Win32DontTouchWarning final : public suite::DontTouchWarning {
public:
    Win32DontTouchWarning() = default;
    ~Win32DontTouchWarning() override;
    Win32DontTouchWarning(const Win32DontTouchWarning&) = delete;
    Win32DontTouchWarning& operator=(const Win32DontTouchWarning&) = delete;

    void Show(std::string_view text) override;
    void Hide() override;

    // For the tests: the popup once made, and its picture.
    HWND Window() const { return window_; }
    const OffscreenPicture& Picture() const { return picture_; }
    int Paints() const { return paints_; }

private:
    static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    void SettleOnScreen();

    HWND window_ = nullptr;
    OffscreenPicture picture_;
    int paints_ = 0;
};

}  // namespace overta::win32
