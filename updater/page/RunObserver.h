// RunObserver: what the update page tells whoever watches its runs (the run
// history) about a run while it happens: a step begins, a step ends, a retry
// starts, the run is over. The page calls it and never reads anything back,
// so an observer cannot change a run; it reads what it wants to keep from
// the page's own accessors at the moment it is told.
#pragma once

namespace overta::page {

class CUpdatePage;

// The steps a run is made of, as an observer sees them. The already-updated
// check and the load begin a run; the waits for the controller between the
// steps are not reported (they are the time between a step's end and the next
// step's start).
enum class RunStep {
    AlreadyUpdatedCheck,
    Load,
    Erase,
    Download,
    Reset,
    Calibration,
    UniformityTable,
    FinalComparison,
};

enum class RunOutcome {
    Passed,  // the final step completed, or the controller already carried the target
    Failed,  // the final failure, or the final comparison found a difference
    Halted,  // the run stopped where it stands (MCU reset, DAC, firmware reset, register check)
};

class RunObserver {
public:
    virtual ~RunObserver() = default;

    virtual void StepStarted(const CUpdatePage& page, RunStep step) = 0;
    virtual void StepEnded(const CUpdatePage& page, RunStep step, bool succeeded) = 0;
    // The failure handler starts another attempt.
    virtual void RetryStarted(const CUpdatePage& page) = 0;
    // exitCode: the code the page asked the program to end with, -1 when the
    // program stays open after the run.
    virtual void RunEnded(const CUpdatePage& page, RunOutcome outcome, int exitCode) = 0;
};

// The page's observer when nobody watches.
RunObserver& NoRunObserver();

}  // namespace overta::page
