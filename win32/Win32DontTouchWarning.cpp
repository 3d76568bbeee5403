#include "win32/Win32DontTouchWarning.h"

#include "win32/PlainWindowClass.h"

namespace overta::win32 {

namespace {
constexpr int kNormalWeight = 400;
// How long Show lets the window system settle the popup on the screen.
constexpr DWORD kSettleQuietMs = 50;
constexpr DWORD kSettleLimitMs = 500;
}  // namespace

void PaintDontTouch(OffscreenPicture& picture, std::string_view text, int width, int height) {
    if (!picture.Resize(width, height, suite::kWarningBackground)) return;
    const RECT area{0, 0, picture.Width(), picture.Height()};
    FillRectangle(picture.Dc(), area, suite::kWarningBackground);
    const GdiFont font(suite::kWarningFontFace, suite::kWarningFontHeight, kNormalWeight, FF_SWISS);
    const HGDIOBJ previous = ::SelectObject(picture.Dc(), font.Handle());
    DrawCentredLine(picture.Dc(), area, text, suite::kWarningTextColour);
    ::SelectObject(picture.Dc(), previous);
}

Win32DontTouchWarning::~Win32DontTouchWarning() {
    if (window_ != nullptr) ::DestroyWindow(window_);
}

void Win32DontTouchWarning::Show(std::string_view text) {
    if (window_ == nullptr) {
        RegisterPlainWindowClass(kDontTouchWindowClass, &Procedure);
        window_ = ::CreateWindowExW(0, kDontTouchWindowClass, L"", WS_POPUP, 0, 0, ::GetSystemMetrics(SM_CXSCREEN),
                                    ::GetSystemMetrics(SM_CYSCREEN), nullptr, nullptr, ::GetModuleHandleW(nullptr),
                                    nullptr);
        if (window_ == nullptr) return;
        ::SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    }
    RECT client{};
    ::GetClientRect(window_, &client);
    PaintDontTouch(picture_, text, client.right, client.bottom);
    ++paints_;
    ::ShowWindow(window_, SW_SHOW);
    ::UpdateWindow(window_);
    SettleOnScreen();
}

void Win32DontTouchWarning::SettleOnScreen() {
    // The tool's thread then waits for raw data and takes no messages, so
    // what the window system still has for the popup (a display that maps
    // the window after the first paint asks for another) is handled now:
    // until it has been quiet for a while, within a bound.
    const DWORD start = ::GetTickCount();
    while (::GetTickCount() - start < kSettleLimitMs) {
        if (::MsgWaitForMultipleObjects(0, nullptr, FALSE, kSettleQuietMs, QS_ALLINPUT) == WAIT_TIMEOUT) return;
        MSG message;
        while (::PeekMessageW(&message, window_, 0, 0, PM_REMOVE)) ::DispatchMessageW(&message);
    }
}

void Win32DontTouchWarning::Hide() {
    if (window_ != nullptr) ::ShowWindow(window_, SW_HIDE);
}

LRESULT CALLBACK Win32DontTouchWarning::Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* self = reinterpret_cast<Win32DontTouchWarning*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
    if (self != nullptr) {
        if (message == WM_ERASEBKGND) return 1;  // the picture covers the window
        if (message == WM_PAINT) {
            PAINTSTRUCT paint;
            const HDC dc = ::BeginPaint(window, &paint);
            self->picture_.CopyTo(dc);
            ::EndPaint(window, &paint);
            return 0;
        }
    }
    return ::DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace overta::win32
