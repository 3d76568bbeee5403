#include "console/ConsolePageView.h"

#include <algorithm>
#include <vector>

namespace overta::console {

namespace {

using page::ControlId;

struct Shown {
    const char* label;
    ControlId id;
};
// Keys sort in screen order.
constexpr Shown kShownTexts[] = {
    {"1 Controller Type", page::kIdcType},     {"2 Controller Model", page::kIdcModel},
    {"3 Controller Version", page::kIdcVersion}, {"4 Target Type", page::kIdcImageType},
    {"5 Target Model", page::kIdcImageModel},    {"6 Target Version", page::kIdcImageVersion},
    {"7 Erase", page::kIdcErasePercent},         {"8 Download", page::kIdcDownloadPercent},
    {"9 Loop", page::kIdcLoopCount},
};

std::string Trimmed(std::string text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    return text;
}

// What the banner's colour says, for a terminal without colours.
const char* ColourMeaning(page::BannerColour colour) {
    switch (colour) {
        case page::BannerColour::Blue: return "status";
        case page::BannerColour::Green: return "verify pass";
        case page::BannerColour::Red: return "verify fail";
        default: return "-";
    }
}

// The status is what the banner shows, never the hidden status control: the
// page changes its status text without a data exchange (a controller found or
// lost at start), and the banner repaints from the status text itself. The
// page also repaints the banner at each data exchange, so a run that ends
// before the next banner tick still shows its last status.
std::string StatusOf(const page::PageView& view) {
    const auto& banner = view.GetBanner();
    return Trimmed(banner.text) + " [" + ColourMeaning(banner.colour) + "]";
}

std::string Bar(const page::ProgressBar& bar) {
    constexpr int kWidth = 30;
    const int span = bar.upper - bar.lower;
    int filled = span > 0 ? (bar.position - bar.lower) * kWidth / span : 0;
    filled = std::max(0, std::min(kWidth, filled));
    return "[" + std::string(static_cast<std::size_t>(filled), '#') +
           std::string(static_cast<std::size_t>(kWidth - filled), '.') + "]";
}

std::string Label(const char* key) { return std::string(key + 2); }

}  // namespace

ConsolePageView::ConsolePageView(std::FILE* out, bool redrawInPlace) : out_(out), redrawInPlace_(redrawInPlace) {}

std::map<std::string, std::string> ConsolePageView::ShownTexts(const page::PageView& view) {
    std::map<std::string, std::string> shown;
    shown["0 Title"] = view.Title();
    for (const auto& text : kShownTexts) shown[text.label] = view.Text(text.id);
    shown["A Status"] = StatusOf(view);
    return shown;
}

void ConsolePageView::OnViewChanged(const page::PageView& view) {
    // Until the page has its title it is still being set up: nothing to show.
    if (view.Title().empty()) return;
    if (redrawInPlace_) {
        Redraw(view);
    } else {
        WriteChangedLines(view);
    }
}

void ConsolePageView::WriteChangedLines(const page::PageView& view) {
    const auto shown = ShownTexts(view);
    for (const auto& [key, value] : shown) {
        auto last = lastShown_.find(key);
        if (last != lastShown_.end() && last->second == value) continue;
        std::fprintf(out_, "%s: %s\n", Label(key.c_str()).c_str(), value.c_str());
    }
    std::fflush(out_);
    lastShown_ = shown;
}

void ConsolePageView::Redraw(const page::PageView& view) {
    const auto shown = ShownTexts(view);
    const auto text = [&](const char* key) { return shown.at(key); };
    std::string screen;
    screen += text("0 Title") + "\n\n";
    screen += "Current Controller  Type: " + text("1 Controller Type") + "  Model: " + text("2 Controller Model") +
              "  Version: " + text("3 Controller Version") + "\n";
    screen += "Target Firmware     Type: " + text("4 Target Type") + "  Model: " + text("5 Target Model") +
              "  Version: " + text("6 Target Version") + "\n\n";
    screen += "Erase    " + Bar(view.Progress(page::kIdcEraseBar)) + " " + text("7 Erase") + "\n";
    screen += "Download " + Bar(view.Progress(page::kIdcDownloadBar)) + " " + text("8 Download") + "\n";
    screen += "Wait     " + Bar(view.Progress(page::kIdcWaitBar)) + "\n\n";
    screen += "Status: " + text("A Status") + "    Loop: " + text("9 Loop") + "\n";
    if (screen == lastScreen_) return;
    lastScreen_ = screen;
    // Home the cursor and clear the screen, then draw.
    std::fputs("\x1b[H\x1b[2J", out_);
    std::fputs(screen.c_str(), out_);
    std::fflush(out_);
}

}  // namespace overta::console
