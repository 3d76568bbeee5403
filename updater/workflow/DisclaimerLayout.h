// The disclaimer window's geometry and paint, as numbers a front end draws:
// a 600 x 550 window centred on the screen, the text in a frame, and two
// buttons "Accept" and "Deny" below it. Everything scales with the client
// size W x H and is recomputed at every paint; all divisions are integer
// divisions truncated toward zero.
//
//   acceptRect  (4W/25, 22H/25, 8W/25, 24H/25)
//   denyRect    (17W/25, 22H/25, 21W/25, 24H/25)
//   frame       (W/25, H/25 - 3, 24W/25, 21H/25 + 3)
//   text        (W/25, H/25, 24W/25, 21H/25), each line centred, broken only
//               at the text's own line ends
//   a button is drawn as its area enlarged by 2 on every side, then the area
//   itself, then its label centred on a single line.
//
// Paint: white background, text red (255, 0, 0) in Arial 16 bold, button
// labels black; painted from the window thread's loop only, at most every
// 100 ms, the loop sleeping 10 ms per turn.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/Rgb.h"

namespace overta::workflow {

inline constexpr std::string_view kDisclaimerWindowClass = "AboutKORUWindow";
inline constexpr int kDisclaimerWindowWidth = 600;
inline constexpr int kDisclaimerWindowHeight = 550;
inline constexpr std::string_view kDisclaimerFontFace = "Arial";
inline constexpr int kDisclaimerFontHeight = 16;
inline constexpr int kDisclaimerFontWeight = 700;
inline constexpr std::uint32_t kDisclaimerPaintIntervalMs = 100;
inline constexpr std::uint32_t kDisclaimerLoopSleepMs = 10;
inline constexpr std::string_view kAcceptLabel = "Accept";
inline constexpr std::string_view kDenyLabel = "Deny";
inline constexpr std::string_view kDisclaimerThreadExitLine = "[oVertaTester] KORU Thread Exit\r\n";

inline constexpr platform::Rgb kDisclaimerBackground{255, 255, 255};
inline constexpr platform::Rgb kDisclaimerTextColour{255, 0, 0};
inline constexpr platform::Rgb kDisclaimerLabelColour{0, 0, 0};

// Left, top, right, bottom in client coordinates; the edges belong to it.
struct Rect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    bool Contains(int x, int y) const { return left <= x && x <= right && top <= y && y <= bottom; }
    Rect Inflated(int by) const { return Rect{left - by, top - by, right + by, bottom + by}; }
    friend bool operator==(const Rect&, const Rect&) = default;
};

struct DisclaimerLayout {
    Rect accept;        // acceptRect: the Accept button's area
    Rect deny;          // denyRect
    Rect acceptOuter;   // drawn first, the area enlarged by 2
    Rect denyOuter;
    Rect frame;
    Rect text;

    friend bool operator==(const DisclaimerLayout&, const DisclaimerLayout&) = default;
};

inline constexpr int kButtonOuterMargin = 2;
inline constexpr int kFrameMargin = 3;

DisclaimerLayout ComputeDisclaimerLayout(int clientWidth, int clientHeight);

// Left, top, width and height of the window on a screen of the given size.
struct WindowPlacement {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;

    friend bool operator==(const WindowPlacement&, const WindowPlacement&) = default;
};
WindowPlacement DisclaimerWindowPlacement(int screenWidth, int screenHeight);

// True when the loop should paint: at least the interval since the last
// paint, counted in 32-bit ticks so that the tick counter's wrap is harmless.
bool DisclaimerPaintDue(std::uint32_t now, std::uint32_t lastPaint);

// The lines to draw, one per CR LF-separated line of `text` (the empty last
// line included).
std::vector<std::string_view> DisclaimerLines(std::string_view text);

}  // namespace overta::workflow
