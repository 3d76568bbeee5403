/*
 * ViewFollower keeps its own copy of every value it last passed to the window and sends only the
 * values that differ from the view. Changed decides whether to follow at once or to mark the
 * follower as behind. FollowNow catches up later, and Follow does the comparison and the window
 * calls.
 */
#include "updater/page/ViewFollower.h"

#include "updater/page/PageTemplate.h"

namespace overta::page {

ViewFollower::ViewFollower(FollowingWindow& window, std::chrono::milliseconds framePeriod)
    : window_(window), framePeriod_(framePeriod) {
    // Seeding the shown texts from the template means controls whose view text still equals the
    // template text are not set on the first follow.
    for (const TemplateItem& item : PageTemplate()) {
        if (item.id != kNoControlId && item.text) shownTexts_[static_cast<ControlId>(item.id)] = item.text;
    }
}

bool ViewFollower::Changed(const PageView& view, std::uint64_t nowMs) {
    // The wait cursor is handled before the frame check, so it changes even when the rest is
    // deferred.
    FollowWaitCursor(view);
    const auto period = static_cast<std::uint64_t>(framePeriod_.count());
    // Example with a period of 40: after a follow at 100, a change at 130 is 30 ms later and is
    // deferred, while a change at 140 is followed at once. followedOnce_ makes the very first
    // change follow at once.
    if (period == 0 || !followedOnce_ || nowMs - lastFollowMs_ >= period) {
        Follow(view, nowMs);
        return false;
    }
    // Only the first deferred change in a frame returns true, so the window starts one timer per
    // frame, not one per change.
    if (behind_) return false;
    behind_ = true;
    return true;
}

void ViewFollower::FollowNow(const PageView& view, std::uint64_t nowMs) {
    if (behind_) Follow(view, nowMs);
}

void ViewFollower::FollowWaitCursor(const PageView& view) {
    const bool waiting = view.WaitCursorDepth() > 0;
    if (waiting == waitCursorShown_) return;
    waitCursorShown_ = waiting;
    window_.ShowWaitCursor(waiting);
}

void ViewFollower::Follow(const PageView& view, std::uint64_t nowMs) {
    behind_ = false;
    followedOnce_ = true;
    lastFollowMs_ = nowMs;
    FollowWaitCursor(view);
    for (const ControlId id : kTextControls) {
        const std::string& text = view.Text(id);
        // For an id not in the template, operator[] inserts an empty string, so an empty view text
        // is never sent for it.
        std::string& shown = shownTexts_[id];
        if (shown == text) continue;
        shown = text;
        window_.ShowText(id, text);
        ++updates_;
    }
    for (const ControlId id : {kIdcEraseBar, kIdcDownloadBar, kIdcWaitBar}) {
        const ProgressBar& bar = view.Progress(id);
        // Bars and enabled states are not seeded, so the first follow sets each of them.
        const auto shown = shownBars_.find(id);
        if (shown != shownBars_.end() && shown->second == bar) continue;
        shownBars_[id] = bar;
        window_.ShowBar(id, bar);
        ++updates_;
    }
    for (const ControlId id : {kIdcLoadImage, kIdcGo, kIdcVerify, kIdcErase}) {
        const bool enabled = view.IsEnabled(id);
        const auto shown = shownEnabled_.find(id);
        if (shown != shownEnabled_.end() && shown->second == enabled) continue;
        shownEnabled_[id] = enabled;
        window_.ShowEnabled(id, enabled);
        ++updates_;
    }
    if (view.Title() != shownTitle_) {
        shownTitle_ = view.Title();
        window_.ShowTitle(shownTitle_);
        ++updates_;
    }
    if (view.TopMost() != shownTopMost_) {
        shownTopMost_ = view.TopMost();
        window_.ShowTopMost(shownTopMost_);
        ++updates_;
    }
    // The banner is passed on every follow and is not counted in updates_.
    window_.ShowBanner(view.GetBanner());
}

}  // namespace overta::page
