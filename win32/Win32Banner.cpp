/*
 * Subclasses the banner's static control so that it paints only from an off-screen picture owned
 * by this object. Show stores the wanted banner and calls Render when the banner or the client
 * size has changed. Render draws into the picture and invalidates the control. The subclass
 * procedure copies the picture on WM_PAINT and renders again on WM_SIZE. The subclass holds
 * `this`, which the destructor detaches.
 */
#include "win32/Win32Banner.h"

#include <commctrl.h>

namespace overta::win32 {

namespace {
// Pairs SetWindowSubclass with RemoveWindowSubclass for this procedure.
constexpr UINT_PTR kSubclassId = 1027;
constexpr platform::Rgb kWhite{255, 255, 255};

platform::Rgb SystemColour(int index) {
    const COLORREF colour = ::GetSysColor(index);
    return {GetRValue(colour), GetGValue(colour), GetBValue(colour)};
}
}  // namespace

Win32Banner::Win32Banner(HWND control)
    : control_(control), font_(kBannerFontFace, kBannerFontHeight, kBannerFontWeight) {
    ::SetWindowSubclass(control_, &Procedure, kSubclassId, reinterpret_cast<DWORD_PTR>(this));
}

Win32Banner::~Win32Banner() { ::RemoveWindowSubclass(control_, &Procedure, kSubclassId); }

void Win32Banner::Show(const page::Banner& banner) {
    RECT client{};
    ::GetClientRect(control_, &client);
    // Skips work only when the same banner is asked for at the same client size. drawn_ makes the
    // first Show render even a default banner.
    if (drawn_ && banner == banner_ && client.right == picture_.Width() && client.bottom == picture_.Height()) return;
    banner_ = banner;
    drawn_ = true;
    Render();
}

void Win32Banner::Render() {
    ++renders_;
    RECT client{};
    ::GetClientRect(control_, &client);
    // A new picture starts as the dialog's own background.
    if (!picture_.Resize(client.right, client.bottom, SystemColour(COLOR_BTNFACE))) return;
    // A colour of None fills nothing. The picture keeps its last drawing, or only the button-face
    // fill when Resize has just made it anew.
    if (const auto fill = page::BannerFill(banner_.colour)) {
        const RECT area{0, 0, picture_.Width(), picture_.Height()};
        FillRectangle(picture_.Dc(), area, *fill);
        // The bold font is selected just for the text, and the previous font is put back.
        const HGDIOBJ previous = ::SelectObject(picture_.Dc(), font_.Handle());
        DrawCentredLine(picture_.Dc(), area, page::BannerLine(banner_.text), kWhite);
        ::SelectObject(picture_.Dc(), previous);
    }
    ::InvalidateRect(control_, nullptr, FALSE);
}

LRESULT CALLBACK Win32Banner::Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                        DWORD_PTR self) {
    auto* banner = reinterpret_cast<Win32Banner*>(self);
    switch (message) {
        case WM_ERASEBKGND: return 1;  // the picture covers the whole control
        case WM_PAINT: {
            PAINTSTRUCT paint;
            const HDC dc = ::BeginPaint(window, &paint);
            banner->picture_.CopyTo(dc);
            ::EndPaint(window, &paint);
            return 0;
        }
        // A new size renders at once into a fresh picture, and the message still goes on to
        // DefSubclassProc.
        case WM_SIZE: banner->Render(); break;
        default: break;
    }
    return ::DefSubclassProc(window, message, wParam, lParam);
}

}  // namespace overta::win32
