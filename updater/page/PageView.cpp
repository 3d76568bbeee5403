/*
 * Holds the page's control state in fixed arrays indexed by control id and tells every observer
 * after each change. Setters ignore ids outside the page's range. SetText, SetProgress, SetEnabled
 * and SetBanner do nothing when the value is unchanged, while SetTexts, SetTitle and SetTopMost
 * always notify. Readers give an empty text, a default bar, or "enabled" for an unknown id.
 */
#include "updater/page/PageView.h"

#include <algorithm>

namespace overta::page {

namespace {
const std::string kEmpty;
// Controls the dialog shows; the buttons and the detail texts exist, are
// bound and updated, but stay hidden on a production page.
constexpr ControlId kVisible[] = {kIdcType, kIdcModel, kIdcVersion, kIdcImageType, kIdcImageModel,
                                  kIdcImageVersion, kIdcEraseBar, kIdcErasePercent, kIdcDownloadBar,
                                  kIdcDownloadPercent, kIdcWaitBar, kIdcBanner, kIdcLoopCount};
}  // namespace

// The slot is the id's distance from the first control, so kFirstControl + 3 gives slot 3. An id
// below the first, or kControlCount or more past it, gives nullopt.
std::optional<std::size_t> PageView::Slot(ControlId id) {
    const int at = id - kFirstControl;
    if (at < 0 || static_cast<std::size_t>(at) >= kControlCount) return std::nullopt;
    return static_cast<std::size_t>(at);
}

PageView::PageView() {
    // The texts the dialog template starts with, until the page's first data
    // exchange replaces them.
    for (ControlId id : {kIdcType, kIdcModel, kIdcVersion, kIdcImageType, kIdcImageModel, kIdcImageVersion})
        texts_[*Slot(id)] = "N/A";
    texts_[*Slot(kIdcErasePercent)] = texts_[*Slot(kIdcDownloadPercent)] = "0 %";
    texts_[*Slot(kIdcLoopCount)] = texts_[*Slot(kIdcStatus)] = "-";
    // The dialog template creates the buttons disabled.
    for (ControlId id : {kIdcLoadImage, kIdcGo, kIdcVerify, kIdcErase}) enabled_[*Slot(id)] = false;
}

const std::string& PageView::Text(ControlId id) const {
    const auto slot = Slot(id);
    return slot ? texts_[*slot] : kEmpty;
}

const ProgressBar& PageView::Progress(ControlId id) const {
    static const ProgressBar none{};
    const auto slot = Slot(id);
    return slot ? bars_[*slot] : none;
}

bool PageView::IsEnabled(ControlId id) const {
    const auto slot = Slot(id);
    // Unknown ids, and controls never set, count as enabled.
    return !slot || enabled_[*slot].value_or(true);
}

bool PageView::IsVisible(ControlId id) const {
    // Visibility comes only from the fixed kVisible list; SetEnabled does not change it.
    return std::find(std::begin(kVisible), std::end(kVisible), id) != std::end(kVisible);
}

void PageView::SetTexts(std::map<ControlId, std::string> texts) {
    // Every control's text at once: a control the exchange leaves out shows none.
    for (std::string& text : texts_) text.clear();
    // Ids outside the page's range are dropped.
    for (auto& [id, text] : texts)
        if (const auto slot = Slot(id)) texts_[*slot] = std::move(text);
    Changed();
}

void PageView::SetText(ControlId id, const std::string& text) {
    const auto slot = Slot(id);
    if (!slot || texts_[*slot] == text) return;
    texts_[*slot] = text;
    Changed();
}

void PageView::SetProgress(ControlId id, const ProgressBar& bar) {
    const auto slot = Slot(id);
    if (!slot || bars_[*slot] == bar) return;
    bars_[*slot] = bar;
    Changed();
}

void PageView::SetEnabled(ControlId id, bool enabled) {
    const auto slot = Slot(id);
    if (!slot || enabled_[*slot] == enabled) return;
    enabled_[*slot] = enabled;
    Changed();
}

void PageView::SetTitle(std::string title) {
    title_ = std::move(title);
    Changed();
}

void PageView::SetTopMost(bool topMost) {
    topMost_ = topMost;
    Changed();
}

void PageView::SetBanner(Banner banner) {
    if (banner_ == banner) return;
    banner_ = std::move(banner);
    Changed();
}

void PageView::BeginWaitCursor() {
    // Nesting counts: only the first Begin and the matching last End notify. An End at depth 0
    // does nothing.
    if (++waitCursor_ == 1) Changed();
}

void PageView::EndWaitCursor() {
    if (waitCursor_ > 0 && --waitCursor_ == 0) Changed();
}

void PageView::AddObserver(PageViewObserver* observer) { observers_.push_back(observer); }

void PageView::RemoveObserver(PageViewObserver* observer) {
    // Removes every copy of the pointer. The view never owns its observers.
    observers_.erase(std::remove(observers_.begin(), observers_.end(), observer), observers_.end());
}

void PageView::Changed() {
    // Observers are told in the order they were added.
    for (auto* observer : observers_) observer->OnViewChanged(*this);
}

std::optional<platform::Rgb> BannerFill(BannerColour colour) {
    switch (colour) {
        case BannerColour::Blue: return platform::Rgb{0, 0, 255};
        case BannerColour::Green: return platform::Rgb{0, 128, 0};
        case BannerColour::Red: return platform::Rgb{255, 0, 0};
        case BannerColour::None: break;
    }
    return std::nullopt;
}

// '\r' is dropped and '\n' becomes a space, then the line is trimmed, so "Device installed.\r\n"
// gives "Device installed.". Empty or all-space text gives an empty line.
std::string BannerLine(std::string_view text) {
    std::string line;
    for (const char c : text) {
        if (c == '\r') continue;
        line += c == '\n' ? ' ' : c;
    }
    const auto first = line.find_first_not_of(' ');
    if (first == std::string::npos) return {};
    return line.substr(first, line.find_last_not_of(' ') - first + 1);
}

}  // namespace overta::page
