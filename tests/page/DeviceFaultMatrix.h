// The fault and unplug matrices of a whole update: a passing update of one
// family is recorded call by call (CallTraceBridge), then run again with one
// call of that trace disturbed, on virtual time. Each run ends in an exit
// code and the simple result file's verdict; a second run with the
// disturbance gone must bring the same controller to the target. A start
// that finds no controller begins no run: it waits for the operator's Go!,
// so such a row must leave the controller untouched.
//
// Every run has the run history attached as the update tool attaches it (a
// RunRecorder over a StationHistory, here on one SQLite file per matrix and
// on virtual time), so each row also checks what the history kept of its run
// against how the run ended; the history only watches, so the outcome counts
// are those of runs without it.
#pragma once

#include "UpdateRunFixture.h"

#include "history/RunOwner.h"
#include "history/RunRecorder.h"
#include "history/SqliteHistory.h"
#include "history/StationHistory.h"
#include "tests/support/CallMatrix.h"
#include "tests/support/CallTraceBridge.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace overta::page::testing {

// The uniformity tool as a child that passes: the matrices disturb the update
// tool's own calls; the tool's calls have a matrix of their own.
class PassingUniformityTool final : public platform::ProcessRunner {
public:
    platform::ProcessResult RunAndWait(const std::string&, std::string_view) override {
        platform::ProcessResult result;
        result.outcome = platform::ProcessResult::Outcome::Exited;
        result.exitCode = 0;
        return result;
    }
};

enum class Verdict { None, Pass, Fail };

inline const char* VerdictName(Verdict verdict) {
    switch (verdict) {
        case Verdict::Pass: return "Pass";
        case Verdict::Fail: return "Fail";
        case Verdict::None: break;
    }
    return "no result file";
}

// How one run ended.
struct RunEnding {
    std::optional<int> exitCode;  // nullopt: the run never asked to quit
    Verdict verdict = Verdict::None;
    bool atTarget = false;        // the controller runs the image's identity
    bool retried = false;
    bool started = false;         // the run got as far as loading its image
    bool differed = false;        // the final comparison found a difference
    bool linkedAtStart = true;    // the start found and identified a controller
    std::size_t callsAtStart = 0; // device-library calls up to the end of the start
    std::string log;
    std::vector<history::RunSummary> records;  // what the history kept of this run
    std::vector<std::string> historyNotices;   // the history's notices for the operator

    // The outcome in words, for the matrix's counts.
    std::string Outcome() const {
        if (!linkedAtStart && !exitCode && !started) return "no run started (no controller at the start)";
        if (!exitCode) return started ? "never ended" : "waiting for a controller it can identify";
        if (*exitCode == 1 && verdict == Verdict::Pass && atTarget)
            return retried ? "passed after a retry" : "passed";
        if (*exitCode == 0 && differed) return "ended at the final comparison";
        if (*exitCode == 0 && verdict == Verdict::Fail) return atTarget ? "failed, unit at target" : "failed";
        return "inconsistent: " + Describe();
    }

    std::string Describe() const {
        std::string text = exitCode ? "exit " + std::to_string(*exitCode) : std::string("no end");
        text += std::string(", ") + VerdictName(verdict);
        text += atTarget ? ", at target" : ", not at target";
        if (retried) text += ", retried";
        if (!linkedAtStart) text += ", no link at the start";
        return text;
    }
};

struct Family {
    const char* profile;
    const char* extension;
};
// One family of each download group and each maintenance group.
inline const Family kFamilies[] = {{"6100", ".ovtp"}, {"6600", ".66p"}, {"6800", ".68p"}, {"3400", ".34p"},
                                   {"6810", ".681p"}, {"8620", ".86p"},  {"4500", ".45p"}};

class DeviceFaultMatrix : public UpdateRunFixture {
protected:
    // 15 virtual minutes: two attempts with both waits at their limit take
    // about five.
    static constexpr std::uint32_t kRunLimitMs = 900000;

    struct Unit {
        platform::VirtualTimeMessageLoop loop;
        platform::ScriptedMessageBoxes boxes{loop};
        platform::CaptureDebugOutput debug;
        device::InProcessBridge bridge{[this] { return loop.ElapsedMs(); }};
        overta::testing::CallTraceBridge trace{bridge};
        sim::SimController* controller = nullptr;
        image::BuiltImage image;
        std::vector<std::string> arguments;
    };

    // A controller of the profile and an image of the family as the target.
    std::unique_ptr<Unit> MakeUnit(const std::string& profileName, const std::string& extension) {
        auto unit = std::make_unique<Unit>();
        const sim::SimProfile profile = sim::ProfileByName(profileName);
        unit->controller = &unit->bridge.AddController(profile);
        const std::string name = "matrix" + extension;
        unit->image = WriteImage(name, extension, profile);
        auto target = unit->image.identity;
        if (profile.applicationTypeCode == 4) target.model += "(" + profile.deviceString + ")";
        unit->arguments = TargetSwitches(name, target);
        return unit;
    }

    // One oVertaUpdate run on the unit, from the page's start to its quit
    // request (or the limit), as one process of the tool: its own recorder
    // and station history over the matrix's file, attached before the start
    // and told the program's exit code at the end (0 when the run never
    // asked to quit: the operator closes the tool).
    RunEnding Run(Unit& unit) {
        std::filesystem::remove(folder_ / "TS_Log.txt");
        std::filesystem::remove(folder_ / "FW_UpdateResult.txt");
        std::filesystem::remove(folder_ / "FW_UpdateResult.json");
        RunEnding ending;
        // Each run is a unit of its own in the history, so its records can
        // be told from every other row's.
        const std::string unitName = "matrix-run-" + std::to_string(++runs_);
        {
            history::StationHistory runHistory(
                history::HistoryLocation{HistoryPath(), "", ""}, folder_.string() + "/", unit.debug,
                [&ending](const std::string& notice) { ending.historyNotices.push_back(notice); });
            const int pid = history::CurrentPid();
            history::RunRecorder recorder(
                runHistory,
                {"matrix-station", history::RunRecorder::ProgramVersion(), unitName, pid,
                 history::ProcessStartTicks(pid)},
                history::NewRunId, [&unit] { return kEpochMs + static_cast<std::int64_t>(unit.loop.ElapsedMs()); });
            {
                CUpdatePage page(PageServices{unit.loop, unit.boxes, unit.debug, unit.trace, fileDialog_,
                                              uniformityTool_, pausePrompt_, folder_.string() + "/", unit.arguments});
                page.SetRunObserver(&recorder);
                const bool started = page.OnInitDialog();
                const std::string& title = page.View().Title();
                ending.linkedAtStart = !title.ends_with(" - No Link");
                ending.callsAtStart = unit.trace.Trace().size();
                if (started) ending.exitCode = unit.loop.RunAtMost(kRunLimitMs);
                ending.log = page.UpdateLog();
                page.SetRunObserver(nullptr);
                unit.loop.Forget(page);
            }
            recorder.ProcessEnded(ending.exitCode.value_or(0));
        }
        history::RunFilter filter;
        filter.unit = unitName;
        ending.records = HistoryReader().List(filter);
        ending.retried = ending.log.find("[oVertaUpdate] Update Error, Wait Retry!") != std::string::npos;
        ending.started = ending.log.find("[oVertaUpdate] Load Image.") != std::string::npos;
        ending.differed = ending.log.find("is different with Target Firmware!") != std::string::npos;
        const std::string simple = ReadFile("TS_Log.txt");
        if (simple.find("Result: Pass") != std::string::npos) ending.verdict = Verdict::Pass;
        if (simple.find("Result: Fail") != std::string::npos) ending.verdict = Verdict::Fail;
        const auto running = unit.controller->RunningIdentity();
        ending.atTarget = running && *running == unit.image.identity;
        return ending;
    }

    // What holds for every row of both matrices, whatever was disturbed:
    // a run that started ends; exit code 1 and the Pass verdict come
    // together and only with the unit at the target; a run that ends in
    // failure writes a Fail result, except the final comparison's difference,
    // which ends the run with exit code 0 before any result file.
    static void ExpectAnHonestEnding(const RunEnding& ending) {
        EXPECT_NE(ending.Outcome().rfind("inconsistent", 0), 0u)
            << "the ending fits none of the honest outcomes: " << ending.Describe() << "\n" << ending.log;
        if (!ending.exitCode) {
            EXPECT_FALSE(ending.started) << "the run never ended\n" << ending.log;
            return;
        }
        EXPECT_EQ(*ending.exitCode == 1, ending.verdict == Verdict::Pass) << ending.log;
        if (*ending.exitCode == 1) {
            EXPECT_TRUE(ending.atTarget) << ending.log;
        } else if (ending.verdict == Verdict::None) {
            EXPECT_TRUE(ending.differed) << "a failed run without a result file\n" << ending.log;
        }
    }

    // A start that found no controller: no run began by itself (the operator
    // starts it with Go!), nothing reached the controller, no Pass was
    // written. Only a disturbance of the start's own calls can cause it.
    static void ExpectNoRunStarted(const RunEnding& ending, const Unit& unit, bool disturbedTheStart) {
        EXPECT_TRUE(disturbedTheStart) << "no controller at the start, but the start was not disturbed";
        EXPECT_FALSE(ending.exitCode) << ending.log;
        EXPECT_FALSE(ending.started) << ending.log;
        EXPECT_NE(ending.verdict, Verdict::Pass);
        EXPECT_FALSE(ending.atTarget);
        EXPECT_EQ(ControllerChangingCalls(*unit.controller), 0u) << ending.log;
    }

    // What the history kept of a row's run, from the history's own
    // contract: a run that reached its first step has exactly one record
    // (a run never has more); "pass" only for exit code 1 with the unit at
    // its target, and always then; the exit code the run ended with is the
    // one recorded; a start that began no run leaves no record of a pass;
    // the station's file never failed.
    static void ExpectTheHistoryAgrees(const RunEnding& ending) {
        EXPECT_TRUE(ending.historyNotices.empty()) << ending.historyNotices.front();
        EXPECT_LE(ending.records.size(), 1u) << "one run, one record";
        if (ending.started) {
            EXPECT_EQ(ending.records.size(), 1u) << "a run that reached its first step has its record\n" << ending.log;
        }
        for (const auto& record : ending.records) {
            const bool passed = ending.exitCode == std::optional<int>(1) && ending.atTarget;
            EXPECT_EQ(record.verdict == history::kVerdictPass, passed)
                << "recorded " << record.verdict << " for " << ending.Describe() << "\n" << ending.log;
            if (ending.exitCode) {
                EXPECT_EQ(record.exitCode, *ending.exitCode) << record.verdict;
            }
            if (!ending.linkedAtStart && !ending.started) {
                EXPECT_NE(record.verdict, history::kVerdictPass) << "no run started, yet a pass was recorded";
            }
        }
    }

    // The unit after the disturbance is gone: the same controller, a new run.
    void ExpectTheNextRunRecovers(Unit& unit) {
        unit.trace.Clear();
        unit.controller->Plug();
        const auto next = Run(unit);
        EXPECT_EQ(next.exitCode, std::optional<int>(1)) << next.log;
        EXPECT_EQ(next.verdict, Verdict::Pass);
        EXPECT_TRUE(next.atTarget);
        ExpectTheHistoryAgrees(next);
    }

    // The trace of a passing update of the family and how many of its calls
    // the start made.
    struct PassingRun {
        std::vector<std::string> trace;
        std::size_t callsAtStart = 0;
    };
    PassingRun PassingTrace(const Family& family) {
        auto unit = MakeUnit(family.profile, family.extension);
        const auto ending = Run(*unit);
        EXPECT_EQ(ending.exitCode, std::optional<int>(1)) << ending.log;
        EXPECT_TRUE(ending.atTarget);
        ExpectTheHistoryAgrees(ending);
        return {unit->trace.Trace(), ending.callsAtStart};
    }

    // Whether the call (operation and occurrence) is one of the first `count`
    // calls of the trace.
    static bool AmongTheFirst(const std::vector<std::string>& trace, std::size_t count,
                              const overta::testing::CallTraceBridge::Call& call) {
        std::size_t seen = 0;
        for (std::size_t i = 0; i < trace.size() && i < count; ++i)
            if (trace[i] == call.operation && ++seen == call.occurrence) return true;
        return false;
    }

    // Every chosen call of each family's passing trace, in two variants, each
    // row on a unit of its own: `disturb(unit, call, firstVariant)` sets the
    // row up, every row's ending must be honest and pass `check(ending,
    // firstVariant)` (or, when the start found no controller, have started no
    // run), and a second run must recover the unit. Prints the matrix's size
    // and outcome counts.
    template <typename Disturb, typename Check>
    void RunMatrix(const std::string& matrix, const std::string (&variants)[2], Disturb disturb, Check check) {
        overta::testing::MatrixTally all;
        for (const auto& family : kFamilies) {
            SCOPED_TRACE(family.profile);
            const auto passing = PassingTrace(family);
            const auto& trace = passing.trace;
            overta::testing::MatrixTally tally;
            overta::testing::ForEachMatrixRow(trace, variants, [&](const auto& call, bool first, const std::string& row) {
                auto unit = MakeUnit(family.profile, family.extension);
                disturb(*unit, call, first);
                const auto ending = Run(*unit);
                tally.Add(row, ending.Outcome(), ending.Describe());
                all.Add(row, ending.Outcome(), ending.Describe(), false);
                EXPECT_TRUE(unit->trace.Reached());
                ExpectTheHistoryAgrees(ending);
                if (!ending.linkedAtStart) {
                    ExpectNoRunStarted(ending, *unit, AmongTheFirst(trace, passing.callsAtStart, call));
                } else {
                    ExpectAnHonestEnding(ending);
                    check(ending, first);
                }
                ExpectTheNextRunRecovers(*unit);
            });
            tally.Print(std::string(family.profile) + " " + matrix + " (" + std::to_string(trace.size()) + " calls)");
        }
        all.Print(matrix + ", all families");
    }

    // The matrix's history file, in the test's own folder, and the test's own
    // reading of it (created here, so a run that kept nothing reads as no
    // record rather than as a missing file).
    std::string HistoryPath() const { return (folder_ / "history.sqlite").string(); }
    history::SqliteHistory& HistoryReader() {
        if (!historyReader_) historyReader_ = std::make_unique<history::SqliteHistory>(HistoryPath());
        return *historyReader_;
    }
    // Virtual time as epoch time, so the records carry plausible dates.
    static constexpr std::int64_t kEpochMs = 1'790'000'000'000;

    PassingUniformityTool uniformityTool_;
    std::size_t runs_ = 0;
    std::unique_ptr<history::SqliteHistory> historyReader_;
};

}  // namespace overta::page::testing
