// The update page as the front ends see it: the texts of its controls, its
// progress bars, which controls are enabled and shown, the window title and
// the status banner. The page never draws; it sets these values and the front
// end (window or terminal) shows them when told that something changed.
//
// Texts reach the view only through the page's data exchange, all at once;
// progress bars, button states and the title are control objects the page
// sets directly, as it would on the desktop.
#pragma once

#include "platform/Rgb.h"
#include "updater/page/PageControls.h"

#include <array>
#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>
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

// The fill of a banner colour; nullopt for None (nothing is filled: the
// banner keeps what it showed).
std::optional<platform::Rgb> BannerFill(BannerColour colour);

// The banner's text as its one line shows it: the status text's own line
// break ("Device installed.\r\n") is not a second line, nor drawn.
std::string BannerLine(std::string_view text);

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
    // Greater than 0 while the page shows the wait cursor (an erase, a
    // download, the reset step, a wait tick); nested uses count.
    int WaitCursorDepth() const { return waitCursor_; }

    // Setters used by the page; each tells the observers.
    void SetTexts(std::map<ControlId, std::string> texts);
    // One control's text, where the page knows it is the only one that
    // changed since its last data exchange; observers hear of it only when
    // the text is new.
    void SetText(ControlId id, const std::string& text);
    void SetProgress(ControlId id, const ProgressBar& bar);
    void SetEnabled(ControlId id, bool enabled);
    void SetTitle(std::string title);
    void SetTopMost(bool topMost);
    void SetBanner(Banner banner);
    void BeginWaitCursor();
    void EndWaitCursor();

    void AddObserver(PageViewObserver* observer);
    void RemoveObserver(PageViewObserver* observer);

private:
    // One slot per control of the page, by id: the download loop sets the bar
    // and a text for every record, so a control is found without a search.
    static constexpr int kFirstControl = kIdcType;
    static constexpr std::size_t kControlCount = kIdcImageParameterVersion - kIdcType + 1;
    static std::optional<std::size_t> Slot(ControlId id);
    void Changed();

    std::array<std::string, kControlCount> texts_;
    std::array<ProgressBar, kControlCount> bars_{};
    // Whether the control is enabled; unset until the page first says (a
    // control nobody set counts as enabled).
    std::array<std::optional<bool>, kControlCount> enabled_{};
    std::string title_;
    bool topMost_ = false;
    Banner banner_;
    int waitCursor_ = 0;
    std::vector<PageViewObserver*> observers_;
};

// Shows the wait cursor for the life of the object, as the desktop's
// wait-cursor object does for a scope.
class WaitCursor {
public:
    explicit WaitCursor(PageView& view) : view_(view) { view_.BeginWaitCursor(); }
    ~WaitCursor() { view_.EndWaitCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;

private:
    PageView& view_;
};


}  // namespace overta::page
