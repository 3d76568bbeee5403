// Run records for the line page's tests: runs as the update tool writes them
// (the steps of a whole update, a failed step where a run failed, a step
// still open while a run goes on), placed in time relative to "now", so the
// page's "today" and "for how long" have something true to show.
#pragma once

#include "history/RunRecord.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

namespace overta::history::testing {

inline constexpr std::int64_t kMinuteMs = 60'000;
inline constexpr std::int64_t kHourMs = 60 * kMinuteMs;
inline constexpr std::int64_t kDayMs = 24 * kHourMs;

// A pid no process can have (above the kernel's largest, 2^22): a "started"
// run of this station with it was killed.
inline constexpr int kGonePid = 99'999'999;

inline std::string LineRunId(int n) {
    char text[40];
    std::snprintf(text, sizeof text, "5a9e0000-0000-4000-8000-%012d", n);
    return text;
}

// The steps of an update in the order the tool runs them, each `stepMs`
// long. A run that fails does so in `failIn` (the rest never run); a run
// still going (`open`) stops with that step not ended.
inline std::vector<StepRecord> LineSteps(std::int64_t startedAt, std::int64_t stepMs, const std::string& failIn,
                                         const std::string& openIn) {
    const char* order[] = {kStepLoad,  kStepErase,       kStepWaitAfterErase,  kStepDownload,
                           kStepWaitAfterDownload, kStepReset, kStepCalibration, kStepUniformityTable,
                           kStepFinalComparison};
    std::vector<StepRecord> steps;
    std::int64_t at = startedAt;
    for (const char* name : order) {
        const bool download = name == std::string(kStepDownload);
        if (name == openIn) {
            steps.push_back({name, at, -1, "", -1});
            return steps;
        }
        const bool fails = name == failIn;
        steps.push_back({name, at, stepMs, fails ? "fail" : "ok", download ? 2050 : -1});
        at += stepMs;
        if (fails) return steps;
    }
    return steps;
}

// One run of the line, said in a line of a test:
//   LineRun(7, "station-a", "U7", "5.21", now - kHourMs).Fails(kStepDownload).Retries(1)
struct LineRun {
    LineRun(int id, std::string station, std::string unit, std::string firmware, std::int64_t startedAt)
        : id(id), station(std::move(station)), unit(std::move(unit)), firmware(std::move(firmware)),
          startedAt(startedAt) {}
    LineRun& Fails(std::string step) { return verdict = kVerdictFail, failIn = std::move(step), *this; }
    LineRun& Halted() { return verdict = kVerdictHalted, *this; }
    // A "started" row whose process is gone: killed while in `step`.
    LineRun& Killed(std::string step = kStepErase) { return verdict = kVerdictInterrupted, openIn = std::move(step), *this; }
    // Still going, in `step` (the caller names the live process).
    LineRun& Running(std::string step) { return verdict = kVerdictStarted, openIn = std::move(step), *this; }
    LineRun& StepMs(std::int64_t ms) { return stepMs = ms, *this; }
    LineRun& Retries(int n) { return retries = n, *this; }
    LineRun& Barcode(std::string text) { return barcode = std::move(text), *this; }

    int id;
    std::string station;
    std::string unit;
    std::string firmware;
    std::int64_t startedAt;
    std::int64_t stepMs = 5'000;
    std::string verdict = kVerdictPass;
    std::string failIn;  // the failing step of a failed run
    std::string openIn;  // the step a run in progress (or killed) is in
    int retries = 0;
    std::string barcode;
};

inline RunRecord MakeLineRun(const LineRun& run) {
    RunRecord r;
    r.runId = LineRunId(run.id);
    r.station = run.station;
    r.programVersion = "2.3.2.7";
    r.startedAt = run.startedAt;
    r.unit = run.unit;
    r.barcode = run.barcode.empty() ? "BC-" + run.unit : run.barcode;
    r.before = {10, "P6810-8350", "5.12", "0x03E0", "0x5A31", "01.03"};
    r.image = {"img" + run.firmware + ".681p", 73854, "6810", run.firmware, "0x2D3B"};
    r.target = {0, "P6810-8350", run.firmware, "0X2D3B", "0X1234", "01.02"};
    const bool ended = run.verdict != kVerdictStarted && run.verdict != kVerdictInterrupted;
    const std::string failIn = run.verdict == kVerdictFail ? run.failIn : "";
    const std::string openIn = ended ? "" : run.openIn.empty() ? kStepErase : run.openIn;
    r.steps = LineSteps(run.startedAt, run.stepMs, failIn, openIn);
    if (ended) {
        r.endedAt = r.steps.back().startedAt + run.stepMs;
        r.after = {10, "P6810-8350", run.verdict == kVerdictPass ? run.firmware : "", "0X2D3B", "0X1234", "01.02"};
        r.exitCode = run.verdict == kVerdictPass ? 1 : 0;
    }
    r.retries = run.retries;
    r.verdict = run.verdict == kVerdictInterrupted ? kVerdictStarted : run.verdict;
    r.updateLog = "[oVertaUpdate] Load Image.\r\n[oVertaUpdate] Erase device success\r\n";
    if (run.verdict == kVerdictPass) r.updateLog += "oVertaAutoUpdate Result: PASS!";
    if (run.verdict == kVerdictFail) r.updateLog += "oVertaAutoUpdate Result: FAIL!";
    // A killed run is a "started" row whose process is gone.
    r.pid = run.verdict == kVerdictInterrupted ? kGonePid : 4242;
    r.processStart = 1;
    return r;
}

}  // namespace overta::history::testing
