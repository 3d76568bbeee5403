// What the Windows windows paint, on their off-screen pictures and on the
// screen: the banner's three colours with their white line and a banner
// of no colour that keeps its picture; the do-not-touch popup over the
// whole primary screen; the disclaimer's frame, text and buttons, and its
// window's size, place, title and buttons.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <thread>

#include "platform/CaptureDebugOutput.h"
#include "tests/support/TestFolder.h"
#include "tests/win32/ScreenPhoto.h"
#include "tests/win32/WindowChecks.h"
#include "updater/workflow/DisclaimerLayout.h"
#include "updater/workflow/DisclaimerText.h"
#include "win32/Win32Banner.h"
#include "win32/Win32Disclaimer.h"
#include "win32/Win32DontTouchWarning.h"

namespace overta::win32 {
namespace {

using test::Shown;
// White is the banner text colour and the colour just outside the disclaimer's frame.
constexpr platform::Rgb kWhite{255, 255, 255};

// The rectangle of the picture's pixels of one colour (empty: none).
RECT PixelsOf(const OffscreenPicture& picture, const platform::Rgb& colour, RECT within) {
    // The box starts inverted so the first match sets all four sides; with within {0,0,451,55} it
    // starts as {451,55,-1,-1}, and one match at (10,20) gives {10,20,11,21}.
    RECT found{within.right, within.bottom, within.left - 1, within.top - 1};
    for (int y = within.top; y < within.bottom; ++y)
        for (int x = within.left; x < within.right; ++x)
            if (picture.Pixel(x, y) == colour) {
                found.left = std::min<LONG>(found.left, x);
                found.top = std::min<LONG>(found.top, y);
                found.right = std::max<LONG>(found.right, x + 1);
                found.bottom = std::max<LONG>(found.bottom, y + 1);
            }
    // If no pixel matched, right is still below left and an empty RECT is returned, which callers
    // test with right > left.
    if (found.right <= found.left) return RECT{};
    return found;
}

TEST(BannerPaintingTest, EachColourFillsTheBannerWithItsWhiteLineCentredAndNoColourKeepsThePicture) {
    const HWND parent = ::CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 500, 100, nullptr, nullptr,
                                          ::GetModuleHandleW(nullptr), nullptr);
    // The control is 451 by 55, and the banner's picture must take exactly that size.
    const HWND control = ::CreateWindowExW(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE, 0, 0, 451, 55, parent, nullptr,
                                           ::GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(control, nullptr);
    Win32Banner banner(control);
    const struct {
        page::Banner banner;
        platform::Rgb fill;
    } cases[] = {
        {{page::BannerColour::Blue, "Device installed.\r\n"}, {0, 0, 255}},
        {{page::BannerColour::Green, "Verify Pass!"}, {0, 128, 0}},
        {{page::BannerColour::Red, "Verify Fail!"}, {255, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.banner.text);
        banner.Show(c.banner);
        const OffscreenPicture& picture = banner.Picture();
        ASSERT_EQ(picture.Width(), 451);
        ASSERT_EQ(picture.Height(), 55);
        // The four corners and a point left of centre at mid-height, away from the text, must all
        // be the fill colour.
        for (const POINT at : {POINT{0, 0}, POINT{450, 0}, POINT{0, 54}, POINT{450, 54}, POINT{20, 27}})
            EXPECT_TRUE(picture.Pixel(at.x, at.y) == c.fill) << at.x << "," << at.y << " " << Shown(picture.Pixel(at.x, at.y));
        // The text: white, on one line, centred both ways.
        const RECT text = PixelsOf(picture, kWhite, RECT{0, 0, 451, 55});
        ASSERT_GT(text.right, text.left) << "no white text";
        // Centred across: the left margin equals the right one within 3 pixels, e.g. text over
        // 150..301 leaves 150 on each side of 451.
        EXPECT_NEAR(text.left, 451 - text.right, 3);
        // Centred down: the text's middle row lies within 4 of 27, half of 55 rounded down.
        EXPECT_NEAR((text.top + text.bottom) / 2, 27, 4);
        // A height no taller than the banner font means the text took one line, even with the
        // trailing CRLF in the blue case.
        EXPECT_LE(text.bottom - text.top, kBannerFontHeight);
        EXPECT_GT(text.right - text.left, 60);
    }
    // The same banner again draws nothing; no colour draws nothing either.
    const int renders = banner.Renders();
    banner.Show(cases[2].banner);
    EXPECT_EQ(banner.Renders(), renders);
    // A banner of no colour, even with other text, must leave the last picture (red) in place.
    banner.Show({page::BannerColour::None, "Verify Pass!"});
    EXPECT_TRUE(banner.Picture().Pixel(20, 27) == cases[2].fill) << "the red picture stays";
    ::DestroyWindow(parent);
}

TEST(DontTouchWindowTest, ThePopupCoversThePrimaryScreenInItsColourWithTheRedLineCentredUntilHidden) {
    Win32DontTouchWarning warning;
    warning.Show(suite::kDontTouchText);
    const HWND popup = warning.Window();
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(test::ClassOf(popup), "oVerta8350Suit");
    EXPECT_TRUE(::IsWindowVisible(popup));
    // A bare popup: WS_POPUP set, no caption, and not topmost.
    EXPECT_EQ(::GetWindowLongW(popup, GWL_STYLE) & (WS_POPUP | WS_CAPTION), WS_POPUP);
    EXPECT_EQ(::GetWindowLongW(popup, GWL_EXSTYLE) & WS_EX_TOPMOST, 0);
    const int width = ::GetSystemMetrics(SM_CXSCREEN);
    const int height = ::GetSystemMetrics(SM_CYSCREEN);
    const RECT r = test::ScreenRect(popup);
    EXPECT_EQ(r.left, 0);
    EXPECT_EQ(r.top, 0);
    EXPECT_EQ(r.right, width);
    EXPECT_EQ(r.bottom, height);
    // One Show must have painted exactly once.
    EXPECT_EQ(warning.Paints(), 1);

    const platform::Rgb background = suite::kWarningBackground;
    const platform::Rgb red = suite::kWarningTextColour;
    const OffscreenPicture& picture = warning.Picture();
    // The red text is sought only in a band 120 pixels tall around the screen's middle row.
    const RECT text = PixelsOf(picture, red, RECT{0, height / 2 - 60, width, height / 2 + 60});
    ASSERT_GT(text.right, text.left) << "no red text";
    EXPECT_NEAR(text.left, width - text.right, 4);
    EXPECT_NEAR((text.top + text.bottom) / 2, height / 2, 12);
    EXPECT_LE(text.bottom - text.top, suite::kWarningFontHeight);

    // On the screen itself, once the display has drawn it.
    for (int i = 0; i < 100 && !(test::ScreenPhoto().At(1, 1) == background); ++i) test::PumpFor(50);
    const test::ScreenPhoto screen;
    for (const POINT at : {POINT{1, 1}, POINT{width - 2, 1}, POINT{1, height - 2}, POINT{width - 2, height - 2}})
        EXPECT_TRUE(screen.At(at.x, at.y) == background) << at.x << "," << at.y << " " << Shown(screen.At(at.x, at.y));
    // Along the text's middle row on the screen, more than 10 red pixels show the line reached the
    // display.
    const int middle = (text.top + text.bottom) / 2;
    int redOnScreen = 0;
    for (int x = text.left; x < text.right; ++x) redOnScreen += screen.At(x, middle) == red ? 1 : 0;
    EXPECT_GT(redOnScreen, 10);

    warning.Hide();
    EXPECT_FALSE(::IsWindowVisible(popup));
    warning.Show(suite::kDontTouchText);
    // Hide keeps the window: showing again must bring back the same handle.
    EXPECT_EQ(warning.Window(), popup) << "the one popup, shown again";
}

TEST(DisclaimerPaintingTest, TheFrameTheRedTextAndTheButtonsAtTwoClientSizes) {
    const GdiFont font(workflow::kDisclaimerFontFace, workflow::kDisclaimerFontHeight,
                       workflow::kDisclaimerFontWeight);
    // The layout is computed for each client size, so every check follows the layout rather than
    // fixed coordinates.
    for (const SIZE client : {SIZE{594, 521}, SIZE{800, 700}}) {
        SCOPED_TRACE(client.cx);
        const workflow::DisclaimerLayout layout = workflow::ComputeDisclaimerLayout(client.cx, client.cy);
        OffscreenPicture picture;
        PaintDisclaimer(picture, font, workflow::kDisclaimerText, layout, client.cx, client.cy, true);
        ASSERT_EQ(picture.Width(), client.cx);
        const platform::Rgb black{0, 0, 0};
        // The frame's outline, the right and bottom edges inside.
        EXPECT_TRUE(picture.Pixel(layout.frame.left, (layout.frame.top + layout.frame.bottom) / 2) == black);
        // The frame's right edge is drawn at right - 1 with white at right, so frame.right is
        // exclusive.
        EXPECT_TRUE(picture.Pixel(layout.frame.right - 1, (layout.frame.top + layout.frame.bottom) / 2) == black);
        EXPECT_TRUE(picture.Pixel(layout.frame.right, (layout.frame.top + layout.frame.bottom) / 2) == kWhite);
        // The text inside its area only, red, its first line centred.
        const RECT red = PixelsOf(picture, workflow::kDisclaimerTextColour, RECT{0, 0, client.cx, client.cy});
        ASSERT_GT(red.right, red.left);
        EXPECT_GE(red.left, layout.text.left);
        EXPECT_LE(red.right, layout.text.right);
        EXPECT_GE(red.top, layout.text.top);
        EXPECT_LE(red.bottom, layout.text.bottom);
        // Each button: two outlines, the outer one 2 pixels out, a black label.
        for (const auto& [area, outer] : {std::pair{layout.accept, layout.acceptOuter}, std::pair{layout.deny, layout.denyOuter}}) {
            EXPECT_TRUE(picture.Pixel(area.left, (area.top + area.bottom) / 2) == black);
            EXPECT_TRUE(picture.Pixel(outer.left, (area.top + area.bottom) / 2) == black);
            // The search box is shrunk by 2 on each side to leave out the inner outline, so only
            // the label's black pixels are found.
            const RECT label = PixelsOf(picture, black, RECT{area.left + 2, area.top + 2, area.right - 2, area.bottom - 2});
            ASSERT_GT(label.right, label.left);
            // The label is centred across its button within 3 pixels.
            EXPECT_NEAR(label.left - area.left, area.right - label.right, 3);
        }
    }
}

TEST(DisclaimerWindowTest, TheWindowIsCentredAt600By550AndAReleaseOnAcceptRecordsItAndEndsItsThread) {
    overta::testing::ScopedTestFolder folder("win32-disclaimer");
    platform::CaptureDebugOutput debug;
    Win32Disclaimer disclaimer(workflow::kDisclaimerText, folder.File("oVertaWorks.ini"), debug);
    // withButtons is set so that the accept button this test clicks is part of the window.
    disclaimer.withButtons = true;
    std::atomic<bool> returned{false};
    // StartDisclaimer does not return until the disclaimer is answered, so it runs on its own
    // thread and sets returned once it comes back.
    std::thread startUp([&] {
        disclaimer.StartDisclaimer();
        returned = true;
    });
    HWND window = nullptr;
    // The window handle is polled up to 500 times at 10 ms, about 5 seconds.
    for (int i = 0; i < 500 && (window = disclaimer.Window()) == nullptr; ++i) ::Sleep(10);
    ASSERT_NE(window, nullptr);
    EXPECT_FALSE(returned) << "start-up waits for the answer";
    EXPECT_EQ(test::ClassOf(window), "AboutKORUWindow");
    EXPECT_EQ(test::TextOf(window), "Declaration and Disclaimer");
    // Caption and system menu are set but not the sizing frame, so the window cannot be resized.
    EXPECT_EQ(::GetWindowLongW(window, GWL_STYLE) & (WS_CAPTION | WS_SYSMENU | WS_THICKFRAME), WS_CAPTION | WS_SYSMENU);
    const RECT r = test::ScreenRect(window);
    EXPECT_EQ(r.right - r.left, 600);
    EXPECT_EQ(r.bottom - r.top, 550);
    // Centred on the screen: 600 wide puts its left at half the screen width minus 300, e.g. 660
    // on a 1920-pixel screen.
    EXPECT_EQ(r.left, ::GetSystemMetrics(SM_CXSCREEN) / 2 - 300);
    EXPECT_EQ(r.top, ::GetSystemMetrics(SM_CYSCREEN) / 2 - 275);
    // The red text on the screen, inside the window, once the loop has
    // painted (every 100 ms).
    RECT client{};
    ::GetClientRect(window, &client);
    POINT origin{0, 0};
    ::ClientToScreen(window, &origin);
    // The layout is taken from the window's actual client size, as the window itself would compute
    // it.
    const workflow::DisclaimerLayout layout = workflow::ComputeDisclaimerLayout(client.right, client.bottom);
    const auto redOnScreen = [&] {
        const test::ScreenPhoto screen;
        int red = 0;
        // Only the first 40 rows of the text area are scanned, at every second column.
        for (int y = layout.text.top; y < layout.text.top + 40; ++y)
            for (int x = layout.text.left; x < layout.text.right; x += 2)
                red += screen.At(origin.x + x, origin.y + y) == workflow::kDisclaimerTextColour ? 1 : 0;
        return red;
    };
    int red = 0;
    for (int i = 0; i < 100 && (red = redOnScreen()) <= 10; ++i) ::Sleep(50);
    EXPECT_GT(red, 10) << "the heading, red on the screen";

    // Mouse message coordinates are client coordinates, so the click is posted at the accept
    // button's centre as the layout gives it.
    const LPARAM at = MAKELPARAM((layout.accept.left + layout.accept.right) / 2,
                                 (layout.accept.top + layout.accept.bottom) / 2);
    ::PostMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, at);
    ::PostMessageW(window, WM_LBUTTONUP, 0, at);
    // The join returns only after the click made StartDisclaimer return, and the window must be
    // gone by then.
    startUp.join();
    EXPECT_TRUE(disclaimer.accepted);
    EXPECT_EQ(disclaimer.Window(), nullptr);
    EXPECT_FALSE(::IsWindow(window));
    const auto lines = debug.Lines();
    // The thread's exit line must appear exactly once in the captured debug output.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "[oVertaTester] KORU Thread Exit\r\n"), 1);
    disclaimer.StopDisclaimer();
}

}  // namespace
}  // namespace overta::win32
