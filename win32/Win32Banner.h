// The status banner (control 1027, a static control of the page) painted
// the page's way: the page decides its colour and text and its 200 ms timer
// asks for it; this draws it into an off-screen picture the size of the
// control's client area (the fill, then the white text in the bold banner
// font, Arial 20 weight 700, centred on one line) and copies it to the
// control in one transfer. A colour of None draws nothing: the picture keeps
// what it showed. The control only ever shows the last picture.
#pragma once

#include <windows.h>

#include "updater/page/PageView.h"
#include "win32/GdiDrawing.h"

namespace overta::win32 {

inline constexpr const char* kBannerFontFace = "Arial";
inline constexpr int kBannerFontHeight = 20;
inline constexpr int kBannerFontWeight = 700;

class Win32Banner {
public:
    // Takes over the control's painting until destroyed.
    explicit Win32Banner(HWND control);
    ~Win32Banner();
    Win32Banner(const Win32Banner&) = delete;
    Win32Banner& operator=(const Win32Banner&) = delete;

    // Draws the banner off screen when it differs from what is drawn (or the
    // control's size changed) and has the control show it.
    void Show(const page::Banner& banner);

    const OffscreenPicture& Picture() const { return picture_; }
    // How often the off-screen picture was drawn.
    int Renders() const { return renders_; }

private:
    static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR id,
                                      DWORD_PTR self);
    void Render();

    HWND control_;
    GdiFont font_;
    page::Banner banner_;
    bool drawn_ = false;
    OffscreenPicture picture_;
    int renders_ = 0;
};

}  // namespace overta::win32
