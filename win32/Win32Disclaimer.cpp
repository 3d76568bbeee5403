/*
 * Shows the disclaimer in its own top-level window, run by a worker thread, and paints it from a
 * DisclaimerSession that holds its state, layout and button logic. StartDisclaimer opens the
 * session and starts the thread. When there are buttons it joins the thread at once, so the answer
 * is known on return. StopDisclaimer sets stop_, joins the thread, then closes and finishes the
 * session. The thread makes the window, stores `this` in its user data for Procedure, and polls
 * messages while painting on a timer into an off-screen picture.
 */
#include "win32/Win32Disclaimer.h"

#include <windowsx.h>

#include "platform/SystemClock.h"
#include "platform/win32/WideText.h"
#include "updater/workflow/DisclaimerLayout.h"
#include "win32/PlainWindowClass.h"
#include "win32/ToolIcon.h"

namespace overta::win32 {

using namespace workflow;

namespace {

constexpr wchar_t kTitle[] = L"Declaration and Disclaimer";

RECT ToRect(const Rect& r) { return RECT{r.left, r.top, r.right, r.bottom}; }

// A rectangle with the DC's default pen and brush: a one-pixel black
// outline over white.
void DrawRectangle(HDC dc, const Rect& r) {
    // Stock black pen and white brush make Rectangle draw an outline over white. The DC's previous
    // objects are restored afterwards.
    const HGDIOBJ pen = ::SelectObject(dc, ::GetStockObject(BLACK_PEN));
    const HGDIOBJ brush = ::SelectObject(dc, ::GetStockObject(WHITE_BRUSH));
    ::Rectangle(dc, r.left, r.top, r.right, r.bottom);
    ::SelectObject(dc, pen);
    ::SelectObject(dc, brush);
}


}  // namespace

void PaintDisclaimer(OffscreenPicture& picture, const GdiFont& font, std::string_view text,
                     const DisclaimerLayout& layout, int width, int height, bool withButtons) {
    if (!picture.Resize(width, height, kDisclaimerBackground)) return;
    const HDC dc = picture.Dc();
    // The picture is filled again on each paint, because Resize keeps a picture of unchanged size
    // as it was.
    FillRectangle(dc, RECT{0, 0, picture.Width(), picture.Height()}, kDisclaimerBackground);
    const HGDIOBJ previousFont = ::SelectObject(dc, font.Handle());

    DrawRectangle(dc, layout.frame);
    TEXTMETRICW metrics{};
    ::GetTextMetricsW(dc, &metrics);
    const RECT textArea = ToRect(layout.text);
    // Clipping to the text area stops extra or long lines from drawing over the frame or the
    // buttons. The region can be deleted once it is deselected.
    const HRGN clip = ::CreateRectRgnIndirect(&textArea);
    ::SelectClipRgn(dc, clip);
    ::SetTextColor(dc, ToColorRef(kDisclaimerTextColour));
    ::SetBkMode(dc, TRANSPARENT);
    int y = textArea.top;
    for (const std::string_view line : DisclaimerLines(text)) {
        const std::wstring wide = platform::Widen(line);
        RECT lineArea{textArea.left, y, textArea.right, y + metrics.tmHeight};
        ::DrawTextW(dc, wide.c_str(), static_cast<int>(wide.size()), &lineArea,
                    DT_CENTER | DT_TOP | DT_SINGLELINE | DT_NOPREFIX);
        // Each line moves down by the selected font's full height, so lines below the area's
        // bottom are clipped away.
        y += metrics.tmHeight;
    }
    ::SelectClipRgn(dc, nullptr);
    ::DeleteObject(clip);

    if (withButtons) {
        // For each button the outer rectangle is drawn, then the inner one over it, then the label
        // centred in the inner one.
        for (const auto& [area, outer, label] : {std::tuple{layout.accept, layout.acceptOuter, kAcceptLabel},
                                                 std::tuple{layout.deny, layout.denyOuter, kDenyLabel}}) {
            DrawRectangle(dc, outer);
            DrawRectangle(dc, area);
            DrawCentredLine(dc, ToRect(area), label, kDisclaimerLabelColour);
        }
    }
    ::SelectObject(dc, previousFont);
}

Win32Disclaimer::Win32Disclaimer(std::string_view text, std::string recordPath, platform::DebugOutput& debug)
    : text_(text), session_(std::move(recordPath), debug) {}

Win32Disclaimer::~Win32Disclaimer() {
    // Ends a window that is still up (the case without buttons) before the members are destroyed.
    stop_ = true;
    if (thread_.joinable()) thread_.join();
}

void Win32Disclaimer::StartDisclaimer() {
    if (thread_.joinable()) return;  // showing already
    // When the session does not open, no window is shown and the answer is read from the session
    // straight away.
    if (!session_.Open(withButtons)) {
        accepted = session_.Accepted();
        return;
    }
    stop_ = false;
    thread_ = std::thread([this] { RunWindowThread(); });
    if (!withButtons) return;  // stays up until StopDisclaimer
    // With buttons, start-up blocks until the window's loop has ended, then takes the session's
    // answer.
    thread_.join();
    accepted = session_.Accepted();
}

void Win32Disclaimer::StopDisclaimer() {
    // The thread is joined before the session is touched, so CloseRequest and Finish run with no
    // other thread using it.
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    session_.CloseRequest();
    session_.Finish();
}

void Win32Disclaimer::RunWindowThread() {
    RegisterPlainWindowClass(platform::Widen(kDisclaimerWindowClass).c_str(), &Procedure);
    const WindowPlacement place =
        DisclaimerWindowPlacement(::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN));
    const HWND window = ::CreateWindowExW(0, platform::Widen(kDisclaimerWindowClass).c_str(), L"",
                                          WS_CAPTION | WS_SYSMENU, place.left, place.top, place.width, place.height,
                                          nullptr, nullptr, ::GetModuleHandleW(nullptr), nullptr);
    if (window == nullptr) return;
    ::SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    SetToolIcons(window);
    ::SetWindowTextW(window, kTitle);
    ::ShowWindow(window, SW_SHOW);
    // Published through the atomic, so Window() can read it from another thread.
    window_ = window;

    // One font for the showing, not one per paint.
    const GdiFont font(kDisclaimerFontFace, kDisclaimerFontHeight, kDisclaimerFontWeight);
    const platform::SystemClock clock;
    std::uint32_t lastPaint = clock.TickCount();
    while (!session_.CloseRequested() && !stop_) {
        MSG message{};
        bool quit = false;
        // Takes at most one message for this window per turn, then sleeps.
        if (::PeekMessageW(&message, window, 0, 0, PM_REMOVE)) {
            quit = message.message == WM_QUIT;
            ::TranslateMessage(&message);
            ::DispatchMessageW(&message);
        } else if (DisclaimerPaintDue(clock.TickCount(), lastPaint) && ::IsWindow(window)) {
            Paint(window, font);
            lastPaint = clock.TickCount();
        }
        ::Sleep(kDisclaimerLoopSleepMs);
        if (quit) break;
    }
    // Cleared before the window is destroyed, so Window() no longer hands out a handle that is
    // going away.
    window_ = nullptr;
    if (::IsWindow(window)) ::DestroyWindow(window);
    session_.Finish();
}

void Win32Disclaimer::Paint(HWND window, const GdiFont& font) {
    RECT client{};
    ::GetClientRect(window, &client);
    // The session gets the client size first, so its Layout fits the picture about to be painted.
    session_.SetClientSize(client.right, client.bottom);
    PaintDisclaimer(picture_, font, text_, session_.Layout(), client.right, client.bottom,
                    session_.State().withButtons);
    // The picture is copied through GetDC on the timer, not in WM_PAINT.
    const HDC dc = ::GetDC(window);
    picture_.CopyTo(dc);
    ::ReleaseDC(window, dc);
}

LRESULT CALLBACK Win32Disclaimer::Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* self = reinterpret_cast<Win32Disclaimer*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
    if (self != nullptr) {
        // Read for every message, but used only by the button messages, whose lParam holds the
        // client point.
        const int x = GET_X_LPARAM(lParam);
        const int y = GET_Y_LPARAM(lParam);
        switch (message) {
            case WM_CLOSE: self->session_.CloseRequest(); break;
            case WM_LBUTTONDOWN:
                // Presses reach the session only while it shows buttons.
                if (self->session_.State().withButtons) self->session_.ButtonDown(x, y);
                break;
            case WM_LBUTTONUP:
                if (self->session_.State().withButtons) self->session_.ButtonUp(x, y);
                break;
            default: break;
        }
    }
    // Every message then takes the system's default handling (a close
    // destroys the window; the loop then ends on the close request).
    return ::DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace overta::win32
