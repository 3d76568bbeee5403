// The view model the front ends read: what each setter keeps, which changes
// the observers hear of, and ids that are not the page's controls.
#include "updater/page/PageView.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>

namespace overta::page {
namespace {

struct Counter final : PageViewObserver {
    int changes = 0;
    void OnViewChanged(const PageView&) override { ++changes; }
};

// Each step records whether the observer must hear of it. The table runs in order, so "same text",
// "same bar" and "enabled again" only stay silent because the step just before them set the same
// value.
TEST(PageView, SettersKeepEveryControlAndTellOnlyOfChanges) {
    PageView view;
    Counter counter;
    view.AddObserver(&counter);
    struct Step {
        const char* name;
        std::function<void()> act;
        bool told;
    };
    // Disabling kIdcGo reports nothing because the control already starts disabled, while kIdcType
    // starts enabled-false for a notification to count. The id one past kIdcImageParameterVersion
    // must neither notify nor keep anything, as the loop after the table checks.
    const Step steps[] = {
        {"first text", [&] { view.SetText(kIdcType, "A"); }, true},
        {"same text", [&] { view.SetText(kIdcType, "A"); }, false},
        {"last control's text", [&] { view.SetText(kIdcImageParameterVersion, "01.02"); }, true},
        {"bar", [&] { view.SetProgress(kIdcDownloadBar, {0, 10, 4, 1}); }, true},
        {"same bar", [&] { view.SetProgress(kIdcDownloadBar, {0, 10, 4, 1}); }, false},
        {"a control nobody enabled, enabled", [&] { view.SetEnabled(kIdcType, true); }, true},
        {"enabled again", [&] { view.SetEnabled(kIdcType, true); }, false},
        {"a button the template disables, disabled", [&] { view.SetEnabled(kIdcGo, false); }, false},
        {"all texts at once", [&] { view.SetTexts({{kIdcModel, "M"}}); }, true},
        {"not a control of the page", [&] { view.SetText(static_cast<ControlId>(kIdcImageParameterVersion + 1), "x"); }, false},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        const int before = counter.changes;
        step.act();
        // A step counts as told only for exactly one notification. SetTexts, which replaces many
        // texts at once, must still notify a single time.
        EXPECT_EQ(counter.changes - before, step.told ? 1 : 0);
    }
    // The exchange of all texts leaves out none: a text it does not carry is gone.
    EXPECT_EQ(view.Text(kIdcModel), "M");
    // kIdcType's "A" and the last control's "01.02" were set before SetTexts, which carried only
    // kIdcModel, so both now read empty.
    EXPECT_EQ(view.Text(kIdcType), "");
    EXPECT_EQ(view.Text(kIdcImageParameterVersion), "");
    EXPECT_EQ(view.Progress(kIdcDownloadBar), (ProgressBar{0, 10, 4, 1}));
    EXPECT_TRUE(view.IsEnabled(kIdcType));
    EXPECT_FALSE(view.IsEnabled(kIdcGo));
    // Ids just outside the page's range read as defaults: an empty text, a value-initialised
    // ProgressBar, and enabled. This means an unknown id never looks disabled.
    for (const auto id : {static_cast<ControlId>(kIdcType - 1), static_cast<ControlId>(kIdcImageParameterVersion + 1)}) {
        EXPECT_EQ(view.Text(id), "");
        EXPECT_EQ(view.Progress(id), ProgressBar{});
        EXPECT_TRUE(view.IsEnabled(id));
    }
}

TEST(BannerTest, EachColourHasItsFillAndTheTextIsShownOnOneLine) {
    const struct {
        BannerColour colour;
        std::optional<platform::Rgb> fill;
    } fills[] = {
        {BannerColour::Blue, platform::Rgb{0, 0, 255}},
        {BannerColour::Green, platform::Rgb{0, 128, 0}},
        {BannerColour::Red, platform::Rgb{255, 0, 0}},
        {BannerColour::None, std::nullopt},
    };
    for (const auto& c : fills) {
        const auto fill = BannerFill(c.colour);
        // ASSERT ends the case before the dereference below when one side has a fill and the other
        // has none, as for BannerColour::None.
        ASSERT_EQ(fill.has_value(), c.fill.has_value());
        if (fill) {
            EXPECT_TRUE(*fill == *c.fill);
        }
    }
    const struct {
        const char* text;
        const char* line;
    } lines[] = {
        {"Device installed.\r\n", "Device installed."},
        {"Verify Pass!", "Verify Pass!"},
        {"Firmware update\r\nFAIL!\r\n", "Firmware update FAIL!"},
        {"  \r\n", ""},
        {"", ""},
    };
    // BannerLine drops trailing CR LF, joins inner lines with one space and turns whitespace-only
    // text into an empty string. For example, "Firmware update\r\nFAIL!\r\n" gives "Firmware
    // update FAIL!".
    for (const auto& c : lines) EXPECT_EQ(BannerLine(c.text), c.line) << c.text;
}

}  // namespace
}  // namespace overta::page
