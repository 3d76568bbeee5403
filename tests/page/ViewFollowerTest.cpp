// How a window follows the page's view (both window front ends share it):
// only what changed is set, at most once per frame, a change left behind is
// caught up when asked, and the wait cursor follows every change at once.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "updater/page/ViewFollower.h"

namespace overta::page {
namespace {

// Every value the follower set, as "kind id value" lines.
class RecordingWindow final : public FollowingWindow {
public:
    // Each call the follower makes, in order; Take hands the batch over and empties it.
    std::vector<std::string> calls;
    // The banner is only counted, because every follow hands it on whether it changed or not.
    int banners = 0;

    void ShowText(ControlId id, const std::string& text) override { Add("text", id, text); }
    void ShowBar(ControlId id, const ProgressBar& bar) override {
        Add("bar", id, std::to_string(bar.lower) + ".." + std::to_string(bar.upper) + "@" + std::to_string(bar.position));
    }
    void ShowEnabled(ControlId id, bool enabled) override { Add("enabled", id, enabled ? "1" : "0"); }
    // Title, topmost and wait belong to the whole window and are recorded with id 0.
    void ShowTitle(const std::string& title) override { Add("title", 0, title); }
    void ShowTopMost(bool topMost) override { Add("topmost", 0, topMost ? "1" : "0"); }
    void ShowBanner(const Banner&) override { ++banners; }
    void ShowWaitCursor(bool waiting) override { Add("wait", 0, waiting ? "1" : "0"); }

    std::vector<std::string> Take() { return std::exchange(calls, {}); }

private:
    void Add(const char* kind, int id, const std::string& value) {
        calls.push_back(std::string(kind) + " " + std::to_string(id) + " " + value);
    }
};

TEST(ViewFollowerTest, TheFirstFollowSetsWhatDiffersFromTheTemplateAndTheNextOnlyWhatChanged) {
    RecordingWindow window;
    ViewFollower follower(window, std::chrono::milliseconds(0));
    PageView view;
    view.SetTexts({{kIdcType, "N/A"}, {kIdcModel, "6810"}});
    // Drops anything recorded before the first follow, so that first holds only what that follow
    // set.
    window.Take();
    follower.Follow(view, 0);
    const std::vector<std::string> first = window.Take();
    // "N/A" is what the template shows already; every button's state and
    // every bar are set once.
    EXPECT_EQ(std::count(first.begin(), first.end(), "text 1000 N/A"), 0);
    EXPECT_EQ(std::count(first.begin(), first.end(), "text 1001 6810"), 1);
    // Three bars and four buttons each appear once, even where a value equals the template's.
    EXPECT_EQ(std::count_if(first.begin(), first.end(), [](const std::string& c) { return c.starts_with("bar"); }), 3);
    EXPECT_EQ(std::count_if(first.begin(), first.end(), [](const std::string& c) { return c.starts_with("enabled"); }),
              4);

    const struct {
        const char* name;
        void (*change)(PageView&);
        std::vector<std::string> expected;
    } cases[] = {
        {"a text", [](PageView& v) { v.SetText(kIdcErasePercent, "50 %"); }, {"text 1009 50 %"}},
        {"the same text again", [](PageView& v) { v.SetText(kIdcErasePercent, "50 %"); }, {}},
        {"a bar", [](PageView& v) { v.SetProgress(kIdcDownloadBar, {0, 200, 7, 1}); }, {"bar 1008 0..200@7"}},
        {"a button", [](PageView& v) { v.SetEnabled(kIdcGo, !v.IsEnabled(kIdcGo)); }, {"enabled 1005 1"}},
        {"the title", [](PageView& v) { v.SetTitle("oVertaUpdate 2.3.2.7"); }, {"title 0 oVertaUpdate 2.3.2.7"}},
        {"always on top", [](PageView& v) { v.SetTopMost(true); }, {"topmost 0 1"}},
        {"the wait cursor", [](PageView& v) { v.BeginWaitCursor(); }, {"wait 0 1"}},
        {"a nested wait cursor", [](PageView& v) { v.BeginWaitCursor(); }, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.change(view);
        const int bannersBefore = window.banners;
        // With a frame of 0 ms, every change is followed at once, so Changed asks for no timer and
        // the calls are already recorded.
        EXPECT_FALSE(follower.Changed(view, 0));
        EXPECT_EQ(window.Take(), c.expected);
        EXPECT_EQ(window.banners, bannersBefore + 1) << "the banner is handed on with every follow";
    }
}

TEST(ViewFollowerTest, WithinAFrameTheWindowFallsBehindOnceAndCatchesUpWhenAskedButTheWaitCursorFollowsAtOnce) {
    RecordingWindow window;
    // A 40 ms frame: a change within 40 ms of the last follow is held back.
    ViewFollower follower(window, std::chrono::milliseconds(40));
    PageView view;
    follower.Follow(view, 1000);
    window.Take();

    view.SetText(kIdcErasePercent, "10 %");
    // 1010 is 10 ms after the follow at 1000, inside the frame, so the text is not shown yet.
    EXPECT_TRUE(follower.Changed(view, 1010)) << "the first change within the frame starts the trailing timer";
    view.SetText(kIdcErasePercent, "20 %");
    EXPECT_FALSE(follower.Changed(view, 1020)) << "the timer runs already";
    view.BeginWaitCursor();
    EXPECT_FALSE(follower.Changed(view, 1030));
    // The text is still held back, but the wait cursor is shown at once.
    EXPECT_EQ(window.Take(), std::vector<std::string>{"wait 0 1"});
    EXPECT_TRUE(follower.Behind());

    // The catch-up shows only the latest value, "20 %", never the "10 %" it passed over.
    follower.FollowNow(view, 1035);
    EXPECT_EQ(window.Take(), std::vector<std::string>{"text 1009 20 %"}) << "only the last value";
    EXPECT_FALSE(follower.Behind());
    follower.FollowNow(view, 1036);
    EXPECT_TRUE(window.Take().empty()) << "nothing left to show";

    view.SetText(kIdcErasePercent, "30 %");
    // 1075 is 40 ms after the follow at 1035, a whole frame, so this change is shown at once.
    EXPECT_FALSE(follower.Changed(view, 1075)) << "a whole frame after the last follow: followed at once";
    EXPECT_EQ(window.Take(), std::vector<std::string>{"text 1009 30 %"});
}

}  // namespace
}  // namespace overta::page
