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

PageView::PageView() {
    // The texts the dialog template starts with, until the page's first data
    // exchange replaces them.
    for (ControlId id : {kIdcType, kIdcModel, kIdcVersion, kIdcImageType, kIdcImageModel, kIdcImageVersion})
        texts_[id] = "N/A";
    texts_[kIdcErasePercent] = texts_[kIdcDownloadPercent] = "0 %";
    texts_[kIdcLoopCount] = texts_[kIdcStatus] = "-";
    for (ControlId id : {kIdcEraseBar, kIdcDownloadBar, kIdcWaitBar}) bars_[id] = ProgressBar{};
    // The dialog template creates the buttons disabled.
    for (ControlId id : {kIdcLoadImage, kIdcGo, kIdcVerify, kIdcErase}) enabled_[id] = false;
}

const std::string& PageView::Text(ControlId id) const {
    auto it = texts_.find(id);
    return it == texts_.end() ? kEmpty : it->second;
}

const ProgressBar& PageView::Progress(ControlId id) const {
    static const ProgressBar none{};
    auto it = bars_.find(id);
    return it == bars_.end() ? none : it->second;
}

bool PageView::IsEnabled(ControlId id) const {
    auto it = enabled_.find(id);
    return it == enabled_.end() ? true : it->second;
}

bool PageView::IsVisible(ControlId id) const {
    return std::find(std::begin(kVisible), std::end(kVisible), id) != std::end(kVisible);
}

void PageView::SetTexts(std::map<ControlId, std::string> texts) {
    texts_ = std::move(texts);
    Changed();
}

void PageView::SetProgress(ControlId id, const ProgressBar& bar) {
    if (bars_[id] == bar) return;
    bars_[id] = bar;
    Changed();
}

void PageView::SetEnabled(ControlId id, bool enabled) {
    if (IsEnabled(id) == enabled && enabled_.count(id)) return;
    enabled_[id] = enabled;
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

void PageView::AddObserver(PageViewObserver* observer) { observers_.push_back(observer); }

void PageView::RemoveObserver(PageViewObserver* observer) {
    observers_.erase(std::remove(observers_.begin(), observers_.end(), observer), observers_.end());
}

void PageView::Changed() {
    for (auto* observer : observers_) observer->OnViewChanged(*this);
}

}  // namespace overta::page
