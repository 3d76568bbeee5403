// The page's dialog template, the one table both windows are built from:
// every control once, with the kind, text and visibility the page gives
// it, inside the page.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "updater/page/PageControls.h"
#include "updater/page/PageTemplate.h"

namespace overta::page {
namespace {

// For each item, this counts its id, enforces that no visible item follows a hidden one, checks
// that its rectangle lies inside the template and checks that text is null exactly for bars and
// the banner.
TEST(PageTemplateTest, EveryControlOnceVisibleOnesFirstAllInsideThePage) {
    std::map<int, int> seen;
    bool hiddenBefore = false;
    for (const TemplateItem& item : PageTemplate()) {
        SCOPED_TRACE(item.text ? item.text : "(no text)");
        // Labels and groups carry kNoControlId and are left out of the id count.
        if (item.id != kNoControlId) ++seen[item.id];
        EXPECT_FALSE(item.visible && hiddenBefore) << "a visible control after a hidden one";
        // Once any hidden item is seen, the flag stays set, so any later visible item fails the
        // check above.
        hiddenBefore = hiddenBefore || !item.visible;
        EXPECT_GE(item.units.left, 0);
        EXPECT_GE(item.units.top, 0);
        EXPECT_GT(item.units.width, 0);
        EXPECT_GT(item.units.height, 0);
        EXPECT_LE(item.units.left + item.units.width, kTemplateWidth);
        EXPECT_LE(item.units.top + item.units.height, kTemplateHeight);
        const bool textless =
            item.kind == ItemKind::Bar || item.kind == ItemKind::SmoothBar || item.kind == ItemKind::Banner;
        EXPECT_EQ(item.text == nullptr, textless);
    }
    EXPECT_EQ(seen.size(), 32u);
    // Together with the size check above, this proves that each id in the range appears exactly
    // once and that no id outside the range appears.
    for (int id = kIdcType; id <= kIdcImageParameterVersion; ++id) EXPECT_EQ(seen[id], 1) << id;
    EXPECT_EQ(kTemplateWidth, 284);
    EXPECT_EQ(kTemplateHeight, 164);
    EXPECT_STREQ(kTemplateCaption, "Update");
}

TEST(PageTemplateTest, EachControlHasItsKindTextAndVisibility) {
    struct Expected {
        ItemKind kind;
        const char* text;
        bool visible;
    };
    using K = ItemKind;
    // Only these 18 ids have a particular kind, text and visibility; every other id must be a
    // hidden, empty centred text.
    const std::map<int, Expected> expected = {
        {kIdcType, {K::CentredText, "N/A", true}},          {kIdcModel, {K::CentredText, "N/A", true}},
        {kIdcVersion, {K::CentredText, "N/A", true}},       {kIdcImageType, {K::CentredText, "N/A", true}},
        {kIdcImageModel, {K::CentredText, "N/A", true}},    {kIdcImageVersion, {K::CentredText, "N/A", true}},
        {kIdcEraseBar, {K::Bar, nullptr, true}},            {kIdcErasePercent, {K::CentredText, "0 %", true}},
        {kIdcDownloadBar, {K::Bar, nullptr, true}},         {kIdcDownloadPercent, {K::CentredText, "0 %", true}},
        {kIdcWaitBar, {K::SmoothBar, nullptr, true}},       {kIdcBanner, {K::Banner, nullptr, true}},
        {kIdcLoopCount, {K::RightText, "-", true}},         {kIdcLoadImage, {K::Button, "Load Image", false}},
        {kIdcGo, {K::Button, "Go!", false}},                {kIdcVerify, {K::Button, "Read/ Verify FW", false}},
        {kIdcErase, {K::Button, "Erase", false}},           {kIdcStatus, {K::RightText, "-", false}},
    };
    std::map<std::string, int> labels;
    for (const TemplateItem& item : PageTemplate()) {
        if (item.id == kNoControlId) {
            EXPECT_TRUE(item.kind == K::Label || item.kind == K::Group) << item.text;
            // The key adds "group " for groups and " (hidden)" for hidden items, so the same text
            // in both groups counts twice, as "Type" does. "Model " keeps its trailing space.
            labels[std::string(item.kind == K::Group ? "group " : "") + item.text + (item.visible ? "" : " (hidden)")]++;
            continue;
        }
        const auto found = expected.find(item.id);
        if (found == expected.end()) {
            // The other ids hold values only: hidden texts, empty at first.
            EXPECT_EQ(item.kind, K::CentredText) << item.id;
            EXPECT_STREQ(item.text, "") << item.id;
            EXPECT_FALSE(item.visible) << item.id;
            continue;
        }
        EXPECT_EQ(item.kind, found->second.kind) << item.id;
        if (found->second.text == nullptr) {
            EXPECT_EQ(item.text, nullptr) << item.id;
        } else {
            EXPECT_STREQ(item.text, found->second.text) << item.id;
        }
        EXPECT_EQ(item.visible, found->second.visible) << item.id;
    }
    // The 15 keys cover every label and group; a label added, removed or renamed in the template
    // changes this map.
    EXPECT_EQ(labels, (std::map<std::string, int>{{"group Current Controller", 1},
                                                   {"group Target Firmware", 1},
                                                   {"group Image Name (hidden)", 1},
                                                   {"Type", 2},
                                                   {"Model ", 2},
                                                   {"Version", 2},
                                                   {"Erase :", 1},
                                                   {"Download :", 1},
                                                   {"Loader Version (hidden)", 1},
                                                   {"FW Update (hidden)", 1},
                                                   {"CRC (hidden)", 1},
                                                   {"Support Touch (hidden)", 1},
                                                   {"Interface (hidden)", 1},
                                                   {"Parameter Version (hidden)", 1},
                                                   {"Parameter CRC (hidden)", 1}}));
}

}  // namespace
}  // namespace overta::page
