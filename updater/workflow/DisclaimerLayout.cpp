/*
 * Turns the client and screen sizes into the disclaimer's rectangles and window position, decides
 * when the window loop repaints, and splits the text into the lines it draws. Every function is
 * pure arithmetic or text slicing and keeps no state between calls.
 */
#include "updater/workflow/DisclaimerLayout.h"

namespace overta::workflow {

namespace {

constexpr int kParts = 25;
constexpr std::string_view kLineEnd = "\r\n";

}  // namespace

DisclaimerLayout ComputeDisclaimerLayout(int w, int h) {
    DisclaimerLayout layout;
    // For the 600 x 550 window this gives accept (96, 484, 192, 528) and deny (408, 484, 504,
    // 528).
    layout.accept = Rect{4 * w / kParts, 22 * h / kParts, 8 * w / kParts, 24 * h / kParts};
    layout.deny = Rect{17 * w / kParts, 22 * h / kParts, 21 * w / kParts, 24 * h / kParts};
    layout.acceptOuter = layout.accept.Inflated(kButtonOuterMargin);
    layout.denyOuter = layout.deny.Inflated(kButtonOuterMargin);
    layout.frame = Rect{w / kParts, h / kParts - kFrameMargin, 24 * w / kParts, 21 * h / kParts + kFrameMargin};
    layout.text = Rect{w / kParts, h / kParts, 24 * w / kParts, 21 * h / kParts};
    return layout;
}

WindowPlacement DisclaimerWindowPlacement(int screenWidth, int screenHeight) {
    return WindowPlacement{screenWidth / 2 - kDisclaimerWindowWidth / 2, screenHeight / 2 - kDisclaimerWindowHeight / 2,
                           kDisclaimerWindowWidth, kDisclaimerWindowHeight};
}

bool DisclaimerPaintDue(std::uint32_t now, std::uint32_t lastPaint) {
    // The cast keeps the difference at 32 bits after integer promotion: now 5 after lastPaint
    // 0xFFFFFFF0 gives 21, so the paint is not yet due.
    return static_cast<std::uint32_t>(now - lastPaint) >= kDisclaimerPaintIntervalMs;
}

std::vector<std::string_view> DisclaimerLines(std::string_view text) {
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    while (true) {
        const std::size_t end = text.find(kLineEnd, start);
        if (end == std::string_view::npos) {
            lines.push_back(text.substr(start));
            return lines;
        }
        lines.push_back(text.substr(start, end - start));
        start = end + kLineEnd.size();
    }
}

}  // namespace overta::workflow
