// Programming 7168 records through the page's WriteRecords into an
// in-process simulated controller in its loader, against a bare loop that
// hands the same records to the same controller with the same bridge calls
// and does nothing else. The difference is the page's own work per record
// (the checksum, the progress bar, the percentage text, the data exchange,
// the repaint): it is meant to stay under 1.5x the bare loop and under 5 us
// per record, against about 1 ms per record on a full-speed USB bus.
//
// The same run with a front end's view really observing the page: the
// terminal's (writing its lines to /dev/null, as on a line log) and the
// window's (offscreen, its repaints flushed after every change as the window
// loop's ProcessPendingPaint does between records, at most every 10 ms).
// With the window the
// page is meant to stay under 2x the bare loop and under 5 us of our own
// work per record; the window's counters say how many controls it set and
// how many paints it made per record, to show that it repaints what
// changed, not the page.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QEvent>

#include <chrono>
#include <filesystem>
#include <memory>
#include <unistd.h>
#include <vector>

#include "console/ConsolePageView.h"
#include "gui/GuiFonts.h"
#include "gui/GuiMessageLoop.h"
#include "gui/GuiPageView.h"
#include "sim/SimProfile.h"
#include "tests/support/PageServiceDoubles.h"
#include "updater/image/FirmwareImage.h"
#include "updater/image/FlashRecord.h"
#include "updater/page/UpdatePage.h"

namespace {

using namespace overta;

constexpr std::uint16_t kRecords = image::kMainRecordCapacity;

// A page on virtual time whose controller sits erased in its loader, the
// page's handle open on it.
struct PageOnLoader : overta::testing::PageServiceDoubles {
    std::filesystem::path folder;
    std::unique_ptr<page::CUpdatePage> page;
    std::vector<std::uint8_t> records;
    std::string error;
    // What the start left (the start asks about the missing target set).
    std::string logBefore;
    std::size_t boxesBefore = 0;

    PageOnLoader() {
        char name[] = "/tmp/overta-page-bench-XXXXXX";
        folder = ::mkdtemp(name);
        const sim::SimProfile profile = sim::ProfileByName("6810");
        bridge_.AddController(profile);
        page = std::make_unique<page::CUpdatePage>(Services(folder));
        page->OnInitDialog();
        loop_.Forget(*page);  // no timers or steps of a run: only what the bench calls
        if (page->EraseApplication() == 0) {
            error = "erase failed";
            return;
        }
        loop_.Sleep(static_cast<std::uint32_t>(profile.absentMs + 500));  // virtual time
        if (!page->IdentifyController() || page->DeviceHandle() == nullptr ||
            bridge_.DevIAPEraseFlash(page->DeviceHandle()) == 0) {
            error = "controller not back in its loader";
            return;
        }
        logBefore = page->UpdateLog();
        boxesBefore = boxes_.Shown().size();
        records.resize(std::size_t{kRecords} * image::kFlashRecordSize);
        for (std::uint16_t row = 0; row < kRecords; ++row) {
            std::array<std::uint8_t, image::kFlashRecordDataSize> data;
            for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<std::uint8_t>(row * 7 + i * 13);
            const image::FlashRecordBytes bytes = image::EncodeFlashRecord(image::MakeFlashRecord(row, data));
            std::copy(bytes.begin(), bytes.end(), records.begin() + std::ptrdiff_t{row} * image::kFlashRecordSize);
        }
    }
    ~PageOnLoader() {
        page.reset();
        std::filesystem::remove_all(folder);
    }

    void WriteThroughPage() { page->WriteRecords(kRecords, records); }
    platform::MessageLoop& Loop() { return loop_; }

    // The same bridge call per record as the page makes, nothing else.
    bool WriteBare() {
        const device::HidHandle handle = page->DeviceHandle();
        for (std::size_t i = 0; i < kRecords; ++i) {
            const std::uint8_t* r = records.data() + i * image::kFlashRecordSize;
            if (bridge_.DevIAPWriteBlock(handle, r[image::kFlashRecordPageAt], r[image::kFlashRecordBlockAt],
                                        r[image::kFlashRecordLengthAt], r[image::kFlashRecordChecksumAt],
                                        r + image::kFlashRecordDataAt) == 0)
                return false;
        }
        return true;
    }

    // True when the page wrote every record without a message.
    bool PageWroteAll() const {
        return page->UpdateLog() == logBefore && boxes_.Shown().size() == boxesBefore &&
               page->View().Progress(page::kIdcDownloadBar).position == kRecords;
    }
};

void PerRecord(benchmark::State& state) {
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * kRecords);
}

void BM_BareLoop(benchmark::State& state) {
    PageOnLoader bench;
    if (!bench.error.empty()) return state.SkipWithError(bench.error.c_str());
    for (auto _ : state)
        if (!bench.WriteBare()) return state.SkipWithError("record write refused");
    PerRecord(state);
}
BENCHMARK(BM_BareLoop)->Unit(benchmark::kMillisecond);

void BM_PageWriteRecords(benchmark::State& state) {
    PageOnLoader bench;
    if (!bench.error.empty()) return state.SkipWithError(bench.error.c_str());
    for (auto _ : state) bench.WriteThroughPage();
    if (!bench.PageWroteAll()) return state.SkipWithError("the page did not write every record");
    PerRecord(state);
}
BENCHMARK(BM_PageWriteRecords)->Unit(benchmark::kMillisecond);

// Counts the paints the window's widgets get.
class PaintCounter final : public QObject {
public:
    long paints = 0;
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) ++paints;
        return false;
    }
};

// After the window has followed a change: the repaints it asked for are
// made, as the window loop's ProcessPendingPaint makes them between records.
class FlushPaints final : public page::PageViewObserver {
public:
    void OnViewChanged(const page::PageView&) override { flusher_.Flush(); }

private:
    gui::RepaintFlusher flusher_;
};

enum View { kNoView, kConsoleView, kWindowView };

// Both in turn in each iteration, so that a busy machine slows both alike:
// the counters are the page's time over the bare loop's and the page's own
// work per record in microseconds.
void BM_PageAgainstBareLoop(benchmark::State& state) {
    PageOnLoader bench;
    if (!bench.error.empty()) return state.SkipWithError(bench.error.c_str());
    const auto view = static_cast<View>(state.range(0));
    std::FILE* devNull = std::fopen("/dev/null", "w");
    console::ConsolePageView consoleView(devNull, false);
    std::unique_ptr<gui::GuiPageView> window;
    FlushPaints flush;
    PaintCounter paintCounter;
    auto& pageView = bench.page->View();
    if (view == kConsoleView) pageView.AddObserver(&consoleView);
    if (view == kWindowView) {
        window = std::make_unique<gui::GuiPageView>(*bench.page, bench.Loop());
        pageView.AddObserver(window.get());
        pageView.AddObserver(&flush);
        window->show();
        QCoreApplication::processEvents();
        qApp->installEventFilter(&paintCounter);
    }
    const int updatesBefore = window ? window->ControlUpdates() : 0;
    using Clock = std::chrono::steady_clock;
    Clock::duration bare{}, page{};
    for (auto _ : state) {
        const auto t0 = Clock::now();
        if (!bench.WriteBare()) return state.SkipWithError("record write refused");
        const auto t1 = Clock::now();
        bench.WriteThroughPage();
        const auto t2 = Clock::now();
        bare += t1 - t0;
        page += t2 - t1;
    }
    if (window) {
        qApp->removeEventFilter(&paintCounter);
        pageView.RemoveObserver(&flush);
        pageView.RemoveObserver(window.get());
    }
    pageView.RemoveObserver(&consoleView);
    std::fclose(devNull);
    if (!bench.PageWroteAll()) return state.SkipWithError("the page did not write every record");
    const double bareUs = std::chrono::duration<double, std::micro>(bare).count();
    const double pageUs = std::chrono::duration<double, std::micro>(page).count();
    const double records = static_cast<double>(state.iterations()) * kRecords;
    state.counters["page_over_bare"] = pageUs / bareUs;
    state.counters["own_us_per_record"] = (pageUs - bareUs) / records;
    state.counters["bare_us_per_record"] = bareUs / records;
    if (window) {
        state.counters["controls_set_per_record"] = (window->ControlUpdates() - updatesBefore) / records;
        state.counters["paints_per_record"] = static_cast<double>(paintCounter.paints) / records;
    }
}
BENCHMARK(BM_PageAgainstBareLoop)
    ->ArgName("view")
    ->Arg(kNoView)
    ->Arg(kConsoleView)
    ->Arg(kWindowView)
    ->Unit(benchmark::kMillisecond);

}  // namespace

// The window's view needs Qt's application object, on the offscreen
// platform: the benchmark needs no display.
int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    overta::gui::InstallFontSubstitutes();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
