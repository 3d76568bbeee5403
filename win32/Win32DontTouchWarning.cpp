#include "win32/Win32DontTouchWarning.h"

namespace overta::win32 {

namespace {
constexpr int kNormalWeight = 400;

void RegisterPopupClass(WNDPROC procedure) {
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof(windowClass);
    windowClass.style = CS_HREDRAW | CS_VREDRAW;
    windowClass.lpfnWndProc = procedure;
    windowClass.hInstance = ::GetModuleHandleW(nullptr);
    windowClass.hIcon = ::LoadIconW(nullptr, IDI_APPLICATION);
    windowClass.hIconSm = ::LoadIconW(nullptr, IDI_APPLICATION);
    windowClass.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
    windowClass.hbrBackground = static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH));
    windowClass.lpszClassName = kDontTouchWindowClass;
    ::RegisterClassExW(&windowClass);
}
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
        RegisterPopupClass(&Procedure);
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
    // On screen now: the tool's thread then waits for raw data and takes no
    // messages.
    ::UpdateWindow(window_);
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
