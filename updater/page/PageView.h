// The update page as the front ends see it: the texts of its controls, its
// progress bars, which controls are enabled and shown, the window title and
// the status banner. The page never draws; it sets these values and the front
// end (window or terminal) shows them when told that something changed.
//
// Texts reach the view only through the page's data exchange, all at once;
// progress bars, button states and the title are control objects the page
// sets directly, as it would on the desktop.
#pragma once

#include "updater/page/PageControls.h"

#include <map>
#include <string>
#include <vector>

namespace overta::page {

struct ProgressBar {
    int lower = 0;
    int upper = 100;
    int position = 0;
    int step = 10;

    void SetRange(int low, int high) { lower = low, upper = high; }
    friend bool operator==(const ProgressBar&, const ProgressBar&) = default;
};

// The status banner: its background and white text, chosen by the page.
// Blue (0, 0, 255) carries the status text, green (0, 128, 0) a passed
// verification, red (255, 0, 0) a failed one; None is not filled.
enum class BannerColour { None, Blue, Green, Red };
struct Banner {
    BannerColour colour = BannerColour::Blue;
    std::string text;
    friend bool operator==(const Banner&, const Banner&) = default;
};

class PageView;

class PageViewObserver {
public:
    virtual ~PageViewObserver() = default;
    virtual void OnViewChanged(const PageView& view) = 0;
};

class PageView {
public:
    PageView();

    const std::string& Text(ControlId id) const;
    const ProgressBar& Progress(ControlId id) const;
    bool IsEnabled(ControlId id) const;
    bool IsVisible(ControlId id) const;
    const std::string& Title() const { return title_; }
    bool TopMost() const { return topMost_; }
    const Banner& GetBanner() const { return banner_; }

    // Setters used by the page; each tells the observers.
    void SetTexts(std::map<ControlId, std::string> texts);
    void SetProgress(ControlId id, const ProgressBar& bar);
    void SetEnabled(ControlId id, bool enabled);
    void SetTitle(std::string title);
    void SetTopMost(bool topMost);
    void SetBanner(Banner banner);

    void AddObserver(PageViewObserver* observer);
    void RemoveObserver(PageViewObserver* observer);

private:
    void Changed();

    std::map<ControlId, std::string> texts_;
    std::map<ControlId, ProgressBar> bars_;
    std::map<ControlId, bool> enabled_;
    std::string title_;
    bool topMost_ = false;
    Banner banner_;
    std::vector<PageViewObserver*> observers_;
};

}  // namespace overta::page
