// The download bar and its percentage text while a run of records is written:
// after every record the page shows the bar at that record and the text of
// its percentage, and at the end of the run exactly what a full data exchange
// would show.
#include "PageFixture.h"

#include "updater/image/FlashRecord.h"

#include <map>

namespace overta::page::testing {
namespace {

// Every notification of the view: the bar's position and the text beside it.
struct ProgressWatch final : PageViewObserver {
    std::map<int, std::string> textAtPosition;  // the last text seen with the bar there
    std::vector<std::string> texts;             // each new text, in order
    void OnViewChanged(const PageView& view) override {
        const std::string& text = view.Text(kIdcDownloadPercent);
        textAtPosition[view.Progress(kIdcDownloadBar).position] = text;
        if (texts.empty() || texts.back() != text) texts.push_back(text);
    }
};

std::string Percent(int n) { return " " + std::to_string(n) + " %"; }

class DownloadProgressTest : public PageFixture, public ::testing::WithParamInterface<int> {
protected:
    // A page whose controller sits erased in its loader.
    CUpdatePage& PageOnErasedLoader() {
        const sim::SimProfile profile = sim::ProfileByName("6810");
        controller_ = &AddController(profile);
        CUpdatePage& page = StartPageQuietly();
        EXPECT_EQ(page.EraseApplication(), 1);
        loop_.Sleep(static_cast<std::uint32_t>(profile.absentMs + 500));
        EXPECT_TRUE(page.IdentifyController());
        EXPECT_NE(bridge_.DevIAPEraseFlash(page.DeviceHandle()), 0);
        return page;
    }
    sim::SimController* controller_ = nullptr;
};

TEST_P(DownloadProgressTest, EveryRecordShowsItsPositionAndPercentage) {
    const int count = GetParam();
    {
        CUpdatePage& page = PageOnErasedLoader();
        std::vector<std::uint8_t> records;
        for (int row = 0; row < count; ++row) {
            const std::array<std::uint8_t, 2> data{static_cast<std::uint8_t>(row), 0x5A};
            const image::FlashRecordBytes bytes = image::EncodeFlashRecord(image::MakeFlashRecord(static_cast<std::uint16_t>(row), data));
            records.insert(records.end(), bytes.begin(), bytes.end());
        }
        // A view behind the page's texts: the run's first refresh brings them all.
        page.View().SetTexts({});
        ProgressWatch watch;
        page.View().AddObserver(&watch);
        page.WriteRecords(static_cast<std::uint16_t>(count), records);
        page.View().RemoveObserver(&watch);

        EXPECT_EQ(page.View().Progress(kIdcDownloadBar), (ProgressBar{0, count, count, 1}));
        EXPECT_EQ(controller_->Flash().size(), static_cast<std::size_t>(count));
        for (int position = 1; position <= count; ++position)
            EXPECT_EQ(watch.textAtPosition[position], Percent(100 * position / count)) << position;
        // Each percentage once, rising, up to 100.
        std::vector<std::string> expected;
        for (int position = 1; position <= count; ++position)
            if (expected.empty() || expected.back() != Percent(100 * position / count))
                expected.push_back(Percent(100 * position / count));
        ASSERT_FALSE(watch.texts.empty());
        EXPECT_EQ(std::vector<std::string>(watch.texts.end() - static_cast<std::ptrdiff_t>(expected.size()), watch.texts.end()),
                  expected);

        // Nothing the run showed differs from a full exchange of the page's texts.
        std::map<ControlId, std::string> shown;
        for (ControlId id : kTextControls) shown[id] = page.View().Text(id);
        page.DoDataExchange();
        for (ControlId id : kTextControls) EXPECT_EQ(shown[id], page.View().Text(id)) << id;
    }
}

// One record, a few (a third each), and more records than percentages.
INSTANTIATE_TEST_SUITE_P(RecordCounts, DownloadProgressTest, ::testing::Values(1, 3, 250));

}  // namespace
}  // namespace overta::page::testing
