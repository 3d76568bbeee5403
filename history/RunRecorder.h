// RunRecorder: the update page's run observer that turns what the page tells
// it into a RunRecord and hands the record to a RunSink: once before the
// erase (verdict "started", so a run killed from then on is never missing)
// and once at the end of the run. It reads the page, never writes it, and it
// never throws into the page (the sink catches its own failures).
//
// The waits for the controller between the steps are recorded as steps of
// their own ("wait-after-erase", "wait-after-download", "wait-for-retry"):
// from the end of the step that made the controller leave to the start of
// the next step. The record's update log is the part of the page's update
// log that this run added (the page keeps every run since it started).
#pragma once

#include "history/RunRecord.h"
#include "updater/page/RunObserver.h"

#include <cstdint>
#include <functional>
#include <string>

namespace overta::history {

class RunSink {
public:
    virtual ~RunSink() = default;
    // The run reached its erase: keep it as "started".
    virtual void RunStarted(const RunRecord& record) = 0;
    // The run is over (or its exit code became known).
    virtual void RunEnded(const RunRecord& record) = 0;
};

struct RecorderIdentity {
    std::string station;
    std::string programVersion;
    std::string unit;
    int pid = 0;
    std::int64_t processStart = 0;
};

class RunRecorder final : public page::RunObserver {
public:
    using NowMs = std::function<std::int64_t()>;
    // `newRunId` gives each run its key; `now` the time in ms since the epoch.
    RunRecorder(RunSink& sink, RecorderIdentity identity, std::function<std::string()> newRunId, NowMs now);

    void StepStarted(const page::CUpdatePage& page, page::RunStep step) override;
    void StepEnded(const page::CUpdatePage& page, page::RunStep step, bool succeeded) override;
    void RetryStarted(const page::CUpdatePage& page) override;
    void RunEnded(const page::CUpdatePage& page, page::RunOutcome outcome, int exitCode) override;

    // The program ends with `exitCode`: a run still going on is over as
    // "interrupted" (the operator closed the tool, a signal ended it); a run
    // that ended without asking for an exit code gets this one.
    void ProcessEnded(int exitCode);

    // The program version, as the page names it in its title.
    static std::string ProgramVersion();

private:
    void BeginRun(const page::CUpdatePage& page);
    void Observe(const page::CUpdatePage& page);
    void CloseWait();
    void OpenWait(const char* name);
    void CloseOpenSteps();

    RunSink& sink_;
    RecorderIdentity identity_;
    std::function<std::string()> newRunId_;
    NowMs now_;

    bool active_ = false;
    bool exitCodePending_ = false;  // the last run ended without an exit code
    RunRecord record_;
    std::size_t logStart_ = 0;
};

}  // namespace overta::history
