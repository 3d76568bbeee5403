// The recorder watching whole update runs on virtual time: what it keeps of
// each kind of run, and that the "started" record is handed over before the
// controller's flash is touched.
#include "tests/page/UpdateRunFixture.h"

#include "history/RunRecorder.h"
#include "tests/support/LoopRun.h"

namespace overta::history::testing {
namespace {

using page::testing::RunHarness;

// Keeps every record handed over, with the controller's mode at that moment.
struct RecordingSink : RunSink {
    struct Call {
        bool started;
        RunRecord record;
        sim::ControllerMode mode;
    };
    std::vector<Call> calls;
    sim::SimController* controller = nullptr;

    void RunStarted(const RunRecord& r) override { calls.push_back({true, r, controller->Mode()}); }
    void RunEnded(const RunRecord& r) override { calls.push_back({false, r, controller->Mode()}); }

    std::vector<RunRecord> Ended() const {
        std::vector<RunRecord> out;
        for (const auto& c : calls)
            if (!c.started) out.push_back(c.record);
        return out;
    }
};

std::vector<std::string> StepNames(const RunRecord& r) {
    std::vector<std::string> names;
    for (const auto& s : r.steps) names.push_back(s.name);
    return names;
}

class RecorderRunTest : public page::testing::UpdateRunFixture {
protected:
    // A recorder on the harness's virtual clock, watching its page.
    std::unique_ptr<RunRecorder> Watch(RunHarness& run, RecordingSink& sink) {
        sink.controller = run.controller;
        int next = 0;
        auto recorder = std::make_unique<RunRecorder>(
            sink, RecorderIdentity{"station-1", "2.3.2.7", "UNIT-7", 4242, 99},
            [next]() mutable { return "run-" + std::to_string(++next); },
            [&run] { return kEpoch + static_cast<std::int64_t>(run.loop.ElapsedMs()); });
        run.page->SetRunObserver(recorder.get());
        return recorder;
    }
    static constexpr std::int64_t kEpoch = 1'790'000'000'000;
};

TEST_F(RecorderRunTest, APassedRunIsKeptStepByStepFromStartedToPass) {
    auto run = Prepare("6800", ".68p");
    RecordingSink sink;
    auto recorder = Watch(*run, sink);
    const std::string versionBefore = run->page->Info().firmwareVersion;
    ASSERT_EQ(overta::testing::RunToQuit(run->loop), 1);
    recorder->ProcessEnded(1);

    ASSERT_EQ(sink.calls.size(), 2u) << "one started record, one end; the exit code was known at the end";
    const auto& started = sink.calls[0];
    ASSERT_TRUE(started.started);
    EXPECT_EQ(started.mode, sim::ControllerMode::Application) << "kept before the erase touched the controller";
    EXPECT_EQ(started.record.verdict, kVerdictStarted);
    EXPECT_EQ(StepNames(started.record), (std::vector<std::string>{kStepLoad, kStepErase}));
    EXPECT_EQ(started.record.image.fileName, "run.68p");

    const RunRecord& r = sink.calls[1].record;
    EXPECT_EQ(r.runId, "run-1");
    EXPECT_EQ(r.runId, started.record.runId);
    EXPECT_EQ(r.verdict, kVerdictPass);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.retries, 0);
    EXPECT_EQ(r.station, "station-1");
    EXPECT_EQ(r.unit, "UNIT-7");
    EXPECT_EQ(StepNames(r), (std::vector<std::string>{kStepLoad, kStepErase, kStepWaitAfterErase, kStepDownload,
                                                      kStepWaitAfterDownload, kStepReset, kStepFinalComparison}));
    std::int64_t previousEnd = r.startedAt;
    for (const auto& step : r.steps) {
        EXPECT_EQ(step.result, "ok") << step.name;
        EXPECT_GE(step.startedAt, previousEnd) << step.name;
        previousEnd = step.startedAt + step.durationMs;
    }
    EXPECT_LE(previousEnd, r.endedAt);
    // The waits are the controller's absences (a few virtual seconds each).
    EXPECT_GE(r.steps[2].durationMs, 1000);
    EXPECT_GE(r.steps[4].durationMs, 1000);
    // The fixture's image: 32 * 40 + 7 payload bytes in 32-byte records
    // (41), the two identity records, and extension tables of 2 and 1.
    EXPECT_EQ(r.steps[3].records, 41 + 2 + 2 + 1);
    EXPECT_EQ(r.before.version, versionBefore);
    EXPECT_EQ(r.after.version, "2.00") << "the fixture image's version";
    EXPECT_EQ(r.target.index, 0);
    EXPECT_EQ(r.target.version, r.after.version);
    EXPECT_EQ(r.image.size, static_cast<std::int64_t>(run->image.bytes.size()));
    EXPECT_EQ(r.image.version, "2.00");
    // The run's own part of the page's log, from its first step to its verdict.
    EXPECT_EQ(r.updateLog.rfind("[oVertaUpdate] Load Image.\r\n", 0), 0u) << r.updateLog;
    const std::string& log = run->page->UpdateLog();
    EXPECT_EQ(log.substr(log.size() - r.updateLog.size()), r.updateLog);
    EXPECT_EQ(r.updateLog.substr(r.updateLog.size() - 30), "oVertaAutoUpdate Result: PASS!");
}

TEST_F(RecorderRunTest, EveryEndOfARunHasItsVerdictAndExitCode) {
    struct Case {
        const char* name;
        void (*prepare)(RunHarness&);
        const char* verdict;
        int exitCode;           // as the run ended
        int retries;
        const char* lastStep;   // with its result
        const char* lastResult;
    };
    const Case cases[] = {
        {"the loader's flash erase fails twice",
         [](RunHarness& r) { r.controller->InjectFault(page::testing::FailAlways(sim::Operation::DevIAPEraseFlash)); },
         kVerdictFail, 0, 1, kStepDownload, "fail"},
        {"the controller never returns",
         [](RunHarness& r) {
             r.page->Settings().RetryCnt = 0;
             r.controller->InjectFault(page::testing::FailAlways(sim::Operation::DevIAPQueryLoaderReady));
         },
         kVerdictFail, 0, 0, kStepDownload, "fail"},
        {"the final comparison differs", [](RunHarness& r) { r.page->Settings().TargetVersion1 = "9.99"; },
         kVerdictFail, 0, 0, kStepFinalComparison, "fail"},
        {"the firmware reset fails in a loop test with one retry",
         [](RunHarness& r) {
             r.page->Settings().LoopTest = 1;
             r.page->Settings().RetryCnt = 1;
             r.controller->InjectFault(page::testing::FailAlways(sim::Operation::ResetDevFirmware));
         },
         kVerdictHalted, -1, 0, kStepReset, "fail"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto run = Prepare("6800", ".68p");
        RecordingSink sink;
        auto recorder = Watch(*run, sink);
        c.prepare(*run);
        run->RunUntil([&] { return !sink.Ended().empty(); });
        ASSERT_EQ(sink.Ended().size(), 1u) << run->page->UpdateLog();
        RunRecord r = sink.Ended()[0];
        EXPECT_EQ(r.verdict, c.verdict) << r.updateLog;
        EXPECT_EQ(r.exitCode, c.exitCode);
        EXPECT_EQ(r.retries, c.retries);
        ASSERT_FALSE(r.steps.empty());
        EXPECT_EQ(r.steps.back().name, c.lastStep);
        EXPECT_EQ(r.steps.back().result, c.lastResult);
        for (const auto& step : r.steps) EXPECT_GE(step.durationMs, 0) << step.name << " left open";
        for (const auto& call : sink.calls) EXPECT_EQ(call.record.runId, "run-1") << "one run, one id";
        // The program ends: only a run that ended without an exit code gets one.
        recorder->ProcessEnded(0);
        EXPECT_EQ(sink.Ended().size(), c.exitCode < 0 ? 2u : 1u);
        EXPECT_EQ(sink.Ended().back().exitCode, 0);
        EXPECT_EQ(sink.Ended().back().verdict, c.verdict);
    }
}

TEST_F(RecorderRunTest, ARunStillGoingWhenTheProgramEndsIsInterrupted) {
    auto run = Prepare("6800", ".68p");
    RecordingSink sink;
    auto recorder = Watch(*run, sink);
    run->RunUntil([&] { return run->page->DownloadDone(); });
    recorder->ProcessEnded(0);
    const auto ended = sink.Ended();
    ASSERT_EQ(ended.size(), 1u);
    EXPECT_EQ(ended[0].verdict, kVerdictInterrupted);
    EXPECT_EQ(ended[0].exitCode, 0);
    EXPECT_EQ(ended[0].steps.back().name, kStepWaitAfterDownload);
    EXPECT_EQ(ended[0].steps.back().result, "fail");
    recorder->ProcessEnded(0);
    EXPECT_EQ(sink.Ended().size(), 1u) << "ended once";
}

TEST_F(RecorderRunTest, AControllerThatAlreadyCarriesTheTargetIsAPassWithoutAStartedRecord) {
    auto setup = Prepare("6800", ".68p");
    ASSERT_EQ(overta::testing::RunToQuit(setup->loop), 1);
    const auto identity = *setup->controller->RunningIdentity();
    auto arguments = TargetSwitches("run.68p", identity);
    arguments[0] = "-dwp0";
    setup->page.reset();
    setup->page = std::make_unique<page::CUpdatePage>(page::PageServices{
        setup->loop, setup->boxes, setup->debug, setup->bridge, fileDialog_, processRunner_, pausePrompt_,
        folder_.string() + "/", arguments});
    ASSERT_TRUE(setup->page->OnInitDialog());
    RecordingSink sink;
    auto recorder = Watch(*setup, sink);
    ASSERT_EQ(overta::testing::RunToQuit(setup->loop), 1);
    ASSERT_EQ(sink.calls.size(), 1u);
    const RunRecord& r = sink.calls[0].record;
    EXPECT_FALSE(sink.calls[0].started);
    EXPECT_EQ(r.verdict, kVerdictPass);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(StepNames(r), std::vector<std::string>{kStepAlreadyUpdatedCheck});
    EXPECT_EQ(r.Firmware(), identity.version) << "no image: the firmware is the controller's";
    EXPECT_EQ(r.before.version, r.after.version);
}

TEST_F(RecorderRunTest, TheDownloadsRecordCountIsWhatReachedTheController) {
    const std::pair<const char*, const char*> cases[] = {{"6800", ".68p"}, {"6810", ".681p"}, {"6600", ".66p"}};
    for (const auto& [profile, extension] : cases) {
        SCOPED_TRACE(profile);
        auto run = Prepare(profile, extension);
        RecordingSink sink;
        auto recorder = Watch(*run, sink);
        run->RunUntil([&] { return !sink.Ended().empty(); });
        ASSERT_EQ(sink.Ended().size(), 1u) << run->page->UpdateLog();
        const RunRecord r = sink.Ended()[0];
        EXPECT_EQ(r.verdict, kVerdictPass) << r.updateLog;
        const auto download = std::find_if(r.steps.begin(), r.steps.end(),
                                           [](const StepRecord& s) { return s.name == kStepDownload; });
        ASSERT_NE(download, r.steps.end());
        EXPECT_EQ(download->records, run->controller->CallCount(sim::Operation::DevIAPWriteBlock));
    }
}

TEST(RunRecorderVersion, TheProgramVersionComesFromThePageTitle) {
    EXPECT_EQ(RunRecorder::ProgramVersion(), "2.3.2.7");
}

}  // namespace
}  // namespace overta::history::testing
