/*
 * Tests ConsolePageView as an observer of a PageView. It renders the page's state into a FILE*,
 * either as lines for the texts that changed (second constructor argument false) or as a whole
 * screen redrawn with escape codes (true). The Output helper writes into a temporary file and
 * hands back only what was written since its previous Take, so each assertion sees exactly what
 * one group of PageView calls produced.
 */
#include "console/ConsolePageView.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace overta::console {
namespace {

using namespace page;

class Output {
public:
    // The temporary file belongs to Output and is closed in the destructor.
    Output() : file_(std::tmpfile()) {}
    ~Output() { std::fclose(file_); }
    std::FILE* File() { return file_; }
    // Everything written since the last call.
    std::string Take() {
        std::fflush(file_);
        // taken_ is the offset where the previous Take stopped, so end - taken_ is the number of
        // unread bytes.
        const long end = std::ftell(file_);
        std::string text(static_cast<std::size_t>(end - taken_), '\0');
        std::fseek(file_, taken_, SEEK_SET);
        const std::size_t n = std::fread(text.data(), 1, text.size(), file_);
        // Shrinks the string if fread returns fewer bytes than were expected.
        text.resize(n);
        taken_ = end;
        // Leaves the position at the end so the view's next writes append. An update stream also
        // needs a positioning call between a read and a following write.
        std::fseek(file_, end, SEEK_SET);
        return text;
    }

private:
    std::FILE* file_;
    long taken_ = 0;
};

// Only the model and the erase percent differ between calls. The status text keeps the page's
// "\r\n".
std::map<ControlId, std::string> Texts(const std::string& model, const std::string& percent) {
    return {{kIdcType, "KV8350"}, {kIdcModel, model}, {kIdcVersion, "5.12"}, {kIdcErasePercent, percent},
            {kIdcStatus, "Device installed.\r\n"}};
}

TEST(ConsolePageView, LineModeWritesOnlyChangedTexts) {
    Output out;
    ConsolePageView console(out.File(), false);
    PageView view;
    view.AddObserver(&console);

    view.SetProgress(kIdcEraseBar, {0, 6, 0, 1});
    EXPECT_EQ(out.Take(), "") << "nothing is shown before the page has its title";

    // The title triggers the first full print, and controls with no text yet show as "N/A".
    view.SetTitle("oVertaUpdate v2.3.2.7 For ZK-Demo (KVC6810)");
    const std::string first = out.Take();
    EXPECT_NE(first.find("Title: oVertaUpdate v2.3.2.7 For ZK-Demo (KVC6810)\n"), std::string::npos);
    EXPECT_NE(first.find("Controller Model: N/A\n"), std::string::npos);

    view.SetTexts(Texts("P6810-8350", " 0 %"));
    view.SetBanner({BannerColour::Blue, "Device installed."});
    const std::string second = out.Take();
    EXPECT_NE(second.find("Controller Model: P6810-8350\n"), std::string::npos);
    // The status line shows the banner's text followed by a bracketed tag chosen by the colour;
    // blue gives "[status]".
    EXPECT_NE(second.find("Status: Device installed. [status]\n"), std::string::npos);
    // The title did not change, so it is not printed again.
    EXPECT_EQ(second.find("Title:"), std::string::npos);

    // Line mode prints nothing for a bar, and the repeated texts are identical, so this group
    // writes nothing at all.
    view.SetProgress(kIdcEraseBar, {0, 6, 3, 1});  // a bar that only moved
    view.SetTexts(Texts("P6810-8350", " 0 %"));     // the same texts again
    EXPECT_EQ(out.Take(), "");

    view.SetTexts(Texts("P6810-8350", " 25 %"));
    // Only the percent changed. The label "Erase:" plus the text " 25 %" gives the two spaces.
    EXPECT_EQ(out.Take(), "Erase:  25 %\n");

    view.SetBanner({BannerColour::Green, "Verify Pass!"});
    EXPECT_EQ(out.Take(), "Status: Verify Pass! [verify pass]\n");
}

// The status line follows the banner, never the hidden status control, whose
// text lags whenever the page changes its status without a data exchange.
TEST(ConsolePageView, TheStatusIsWhatTheBannerShows) {
    Output out;
    ConsolePageView console(out.File(), false);
    PageView view;
    view.AddObserver(&console);
    view.SetTitle("T");
    (void)out.Take();

    struct Step {
        const char* control;  // the hidden control's text at the time
        Banner banner;
        const char* shown;
    };
    // Each step sets the hidden control to the text it would have at that moment, then sets a
    // banner. An empty banner with no colour still prints a line, with the tag "[-]".
    const Step steps[] = {
        {"-", {BannerColour::Blue, "Device removed."}, "Status: Device removed. [status]\n"},
        {"Device removed.\r\n", {BannerColour::Blue, "Device installed."}, "Status: Device installed. [status]\n"},
        {"Device installed.\r\n", {BannerColour::Red, "Verify Fail!"}, "Status: Verify Fail! [verify fail]\n"},
        {"Device installed.\r\n", {BannerColour::Green, "Verify Pass!"}, "Status: Verify Pass! [verify pass]\n"},
        {"Device installed.\r\n", {BannerColour::None, ""}, "Status:  [-]\n"},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.shown);
        // The control is set before the banner, so a view that printed the control's text would
        // show a stale status and fail this step.
        view.SetText(kIdcStatus, step.control);
        view.SetBanner(step.banner);
        EXPECT_EQ(out.Take(), step.shown);
    }
}

TEST(ConsolePageView, TerminalModeRedrawsInPlaceOnlyWhenTheScreenChanges) {
    Output out;
    ConsolePageView console(out.File(), true);
    PageView view;
    view.AddObserver(&console);
    view.SetTitle("T");
    const std::string screen = out.Take();
    // rfind with position 0 tests for a prefix: the screen starts with the cursor-home and
    // clear-screen sequences.
    EXPECT_EQ(screen.rfind("\x1b[H\x1b[2J", 0), 0u);
    // The bar is 30 cells wide and starts empty.
    EXPECT_NE(screen.find("Erase    [..............................] 0 %"), std::string::npos);
    // The title is the same, so the screen is unchanged and nothing is redrawn.
    view.SetTitle("T");
    EXPECT_EQ(out.Take(), "");
    view.SetProgress(kIdcEraseBar, {0, 6, 3, 1});
    // These values fill 15 of the 30 cells. The "0 %" stays because the percent comes from the
    // text control, not from the bar.
    EXPECT_NE(out.Take().find("Erase    [###############...............] 0 %"), std::string::npos);
}

}  // namespace
}  // namespace overta::console
