// A line for the page's process tests: a station file in the test's own
// folder, filled by the test through the update tool's own store (two
// stations; passes, fails and retries; a killed run; a unit label, a barcode
// and a log with markup), and `ovhistory serve` over it, judging runs as
// station-a does. The times are placed before "now", so "today" holds runs.
#pragma once

#include "LineHistoryFixture.h"
#include "PageServerProcess.h"

#include "history/RunOwner.h"
#include "history/SqliteHistory.h"
#include "tests/support/TestFolder.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

namespace overta::testing {

using namespace overta::history;
using namespace overta::history::testing;

inline std::int64_t NowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// Outside text with markup: shown, it must read exactly so.
inline constexpr const char* kMarkupUnit = "<img src=x onerror=alert(1)>";
inline constexpr const char* kMarkupBarcode = "<script>alert(2)</script>";
inline constexpr const char* kMarkupLog = "<b>bold?</b> <svg onload=alert(3)></svg>";

class LinePageFixture : public ::testing::Test {
protected:
    static constexpr const char* kThisStation = "station-a";

    void SetUp() override {
        folder_ = MakeTestFolder("overta-linepage");
        now_ = NowMs();
    }
    void TearDown() override {
        server_.reset();
        writer_.reset();
        std::filesystem::remove_all(folder_);
    }

    std::string Path() const { return (folder_ / "history.sqlite").string(); }
    SqliteHistory& Writer() {
        if (!writer_) writer_ = std::make_unique<SqliteHistory>(Path());
        return *writer_;
    }
    RunRecord Save(const LineRun& run) {
        const RunRecord record = MakeLineRun(run);
        Writer().Save(record);
        return record;
    }

    // The line the page tests look at. station-a: its newest run was killed
    // in the download; station-b: its newest run passed.
    void FillLine() {
        const std::int64_t m = kMinuteMs;
        Save(LineRun(1, "station-a", "U-1001", "5.20", now_ - 180 * m));
        Save(LineRun(2, "station-a", "U-1002", "5.20", now_ - 170 * m).Fails(kStepDownload).Retries(1));
        RunRecord markup = MakeLineRun(LineRun(3, "station-a", kMarkupUnit, "5.21", now_ - 120 * m).Barcode(kMarkupBarcode));
        markup.updateLog = kMarkupLog;
        Writer().Save(markup);
        Save(LineRun(4, "station-a", "U-1004", "5.21", now_ - kDayMs - 60 * m));
        Save(LineRun(5, "station-a", "U-1005", "5.21", now_ - 30 * m).Killed(kStepDownload));
        Save(LineRun(6, "station-b", "U-2001", "5.20", now_ - 150 * m));
        Save(LineRun(7, "station-b", "U-2002", "5.21", now_ - 90 * m).Fails(kStepCalibration).Retries(2));
        Save(LineRun(8, "station-b", "U-2003", "5.21", now_ - 40 * m));
    }

    // A run of station-a that this test process runs, as far as `step`.
    RunRecord Running(int id, const std::string& step, std::int64_t startedAt) {
        RunRecord r = MakeLineRun(LineRun(id, kThisStation, "U-LIVE", "5.21", startedAt).Running(step));
        r.pid = ::getpid();
        r.processStart = ProcessStartTicks(::getpid());
        return r;
    }

    PageServerProcess& Serve() {
        server_ = std::make_unique<PageServerProcess>(folder_, "sqlite:" + Path(), kThisStation);
        EXPECT_TRUE(server_->Serving());
        return *server_;
    }

    std::filesystem::path folder_;
    std::int64_t now_ = 0;
    std::unique_ptr<SqliteHistory> writer_;
    std::unique_ptr<PageServerProcess> server_;
};

}  // namespace overta::testing
