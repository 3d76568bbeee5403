// How a window follows the page's view: what each window front end (Qt's,
// Windows') shares, so both show the same thing at the same moments.
//
// It follows at most once per frame (kFramePeriod): a download changes the
// view for every record, thousands of times a second, and a window that
// repainted each of them would cost more than the record itself. A change
// within a frame of the last follow leaves the follower behind; the window
// then starts its trailing timer for one frame and calls FollowNow when it
// fires (or when the loop is about to show it). Following, it sets only the
// controls whose value changed since they were last set, so a download
// repaints its bar and percentage, not the page. The wait cursor follows at
// once, with every change.
#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <string>

#include "updater/page/PageView.h"

namespace overta::page {

// A window's controls as the follower sets them, one value at a time.
class FollowingWindow {
public:
    virtual ~FollowingWindow() = default;
    virtual void ShowText(ControlId id, const std::string& text) = 0;
    virtual void ShowBar(ControlId id, const ProgressBar& bar) = 0;
    virtual void ShowEnabled(ControlId id, bool enabled) = 0;
    virtual void ShowTitle(const std::string& title) = 0;
    virtual void ShowTopMost(bool topMost) = 0;
    // With every follow: the banner decides itself whether it must redraw.
    virtual void ShowBanner(const Banner& banner) = 0;
    virtual void ShowWaitCursor(bool waiting) = 0;
};

class ViewFollower {
public:
    static constexpr std::chrono::milliseconds kFramePeriod{40};

    // framePeriod 0: every change is followed at once. The window's texts
    // start as the page's template sets them.
    ViewFollower(FollowingWindow& window, std::chrono::milliseconds framePeriod = kFramePeriod);

    // The view changed at loop time nowMs. True when the window must start
    // its trailing timer (FramePeriod() long) now.
    [[nodiscard]] bool Changed(const PageView& view, std::uint64_t nowMs);
    // Follows now if anything is still to be shown.
    void FollowNow(const PageView& view, std::uint64_t nowMs);
    // Follows now, whatever was shown.
    void Follow(const PageView& view, std::uint64_t nowMs);

    bool Behind() const { return behind_; }
    // Whether the window shows the wait cursor now.
    bool WaitCursorShown() const { return waitCursorShown_; }
    std::chrono::milliseconds FramePeriod() const { return framePeriod_; }
    // How many times a control's shown value was set.
    int Updates() const { return updates_; }

private:
    void FollowWaitCursor(const PageView& view);

    FollowingWindow& window_;
    std::chrono::milliseconds framePeriod_;
    std::map<ControlId, std::string> shownTexts_;
    std::map<ControlId, ProgressBar> shownBars_;
    std::map<ControlId, bool> shownEnabled_;
    std::string shownTitle_;
    bool shownTopMost_ = false;
    bool waitCursorShown_ = false;
    bool followedOnce_ = false;
    std::uint64_t lastFollowMs_ = 0;
    bool behind_ = false;  // the view changed since the window last followed
    int updates_ = 0;
};

}  // namespace overta::page
