/*
 * Builds a RunRecord from the update page's step callbacks and hands it to a RunSink: once when
 * the erase starts, so a run lost mid-flash stays "started", and again when the run or the process
 * ends. The first StepStarted opens a run, and StepEnded closes the newest open step of its name.
 * A successful erase or download opens a wait step that the next step closes. RetryStarted fails
 * every open step, RunEnded sets the verdict, and ProcessEnded either ends a run still open as
 * interrupted or fills in an exit code left unknown.
 */
#include "history/RunRecorder.h"

#include "updater/page/UpdatePage.h"

#include <sys/stat.h>


namespace overta::history {

namespace {

const char* StepName(page::RunStep step) {
    switch (step) {
        case page::RunStep::AlreadyUpdatedCheck: return kStepAlreadyUpdatedCheck;
        case page::RunStep::Load: return kStepLoad;
        case page::RunStep::Erase: return kStepErase;
        case page::RunStep::Download: return kStepDownload;
        case page::RunStep::Reset: return kStepReset;
        case page::RunStep::Calibration: return kStepCalibration;
        case page::RunStep::UniformityTable: return kStepUniformityTable;
        case page::RunStep::FinalComparison: return kStepFinalComparison;
    }
    // Reached only for a value outside the listed steps.
    return "unknown";
}

bool IsWait(const std::string& name) {
    return name == kStepWaitAfterErase || name == kStepWaitAfterDownload || name == kStepWaitForRetry;
}

ControllerSnapshot ControllerOf(const page::CUpdatePage& page) {
    const auto& info = page.Info();
    return {info.typeCode.load(), info.modelName,    info.firmwareVersion,
            info.firmwareCRC,     info.parameterCRC, info.parameterVersion};
}

// The chosen target set and the texts of the set the page uses.
TargetSnapshot TargetOf(const page::CUpdatePage& page) {
    const auto& s = page.Settings();
    const int set = page.TargetSet();
    const std::string* texts[5][3] = {
        {&s.TargetModel1, &s.TargetModel2, &s.TargetModel3},
        {&s.TargetVersion1, &s.TargetVersion2, &s.TargetVersion3},
        {&s.TargetCRC1, &s.TargetCRC2, &s.TargetCRC3},
        {&s.TargetParameterCRC1, &s.TargetParameterCRC2, &s.TargetParameterCRC3},
        {&s.TargetParameterVersion1, &s.TargetParameterVersion2, &s.TargetParameterVersion3},
    };
    // The recorded index comes from TargetIndex, while the texts come from the column that
    // TargetSet names; set must be 0 to 2 to pick a column.
    return {page.TargetIndex(), *texts[0][set], *texts[1][set], *texts[2][set], *texts[3][set], *texts[4][set]};
}

ImageSnapshot ImageOf(const page::CUpdatePage& page) {
    const auto& image = page.Image();
    ImageSnapshot snapshot;
    snapshot.fileName = image.imageFileName;
    struct stat st {};
    // size stays -1 when the image has no path or stat fails.
    if (!image.imagePath.empty() && ::stat(image.imagePath.c_str(), &st) == 0) snapshot.size = st.st_size;
    snapshot.model = image.texts.modelText;
    snapshot.version = image.texts.versionText;
    snapshot.crc = image.texts.crcText;
    return snapshot;
}

}  // namespace

RunRecorder::RunRecorder(RunSink& sink, RecorderIdentity identity, std::function<std::string()> newRunId, NowMs now)
    : sink_(sink), identity_(std::move(identity)), newRunId_(std::move(newRunId)), now_(std::move(now)) {}

std::string RunRecorder::ProgramVersion() { return std::string(page::CUpdatePage::kProgramVersion); }

void RunRecorder::BeginRun(const page::CUpdatePage& page) {
    // Resetting the record drops the steps and retries of the previous run.
    record_ = RunRecord{};
    record_.runId = newRunId_();
    record_.station = identity_.station;
    record_.programVersion = identity_.programVersion;
    record_.unit = identity_.unit;
    record_.pid = identity_.pid;
    record_.processStart = identity_.processStart;
    record_.startedAt = now_();
    record_.before = ControllerOf(page);
    // The log length at this point marks where this run's part of the page's log begins.
    logStart_ = page.UpdateLog().size();
    active_ = true;
    exitCodePending_ = false;
}

void RunRecorder::Observe(const page::CUpdatePage& page) {
    record_.after = ControllerOf(page);
    record_.target = TargetOf(page);
    record_.barcode = page.BarcodeText();
    const std::string& log = page.UpdateLog();
    // If the log has become shorter than that mark, this run's part is taken as empty.
    record_.updateLog = logStart_ <= log.size() ? log.substr(logStart_) : std::string();
}

void RunRecorder::CloseWait() {
    if (record_.steps.empty()) return;
    StepRecord& last = record_.steps.back();
    // Only an open wait at the end is closed here, as ok, because the step after it has begun; a
    // real step left open is closed later by StepEnded or CloseOpenSteps.
    if (IsWait(last.name) && last.durationMs < 0) {
        last.durationMs = now_() - last.startedAt;
        last.result = "ok";
    }
}

void RunRecorder::OpenWait(const char* name) { record_.steps.push_back({name, now_(), -1, "", -1}); }

void RunRecorder::CloseOpenSteps() {
    const std::int64_t now = now_();
    for (auto& step : record_.steps) {
        if (step.durationMs >= 0) continue;
        step.durationMs = now - step.startedAt;
        // A wait that was still on and a step that never reported its end
        // (a halt, the program closed) did not succeed.
        step.result = "fail";
    }
}

void RunRecorder::StepStarted(const page::CUpdatePage& page, page::RunStep step) {
    if (!active_) BeginRun(page);
    CloseWait();
    // A duration of -1 and an empty result mark the step as open.
    StepRecord record{StepName(step), now_(), -1, "", -1};
    if (step == page::RunStep::Download) record.records = page.DownloadRecordCount();
    record_.steps.push_back(std::move(record));
    Observe(page);
    // Committed before the controller's flash is touched.
    if (step == page::RunStep::Erase) sink_.RunStarted(record_);
}

void RunRecorder::StepEnded(const page::CUpdatePage& page, page::RunStep step, bool succeeded) {
    if (!active_) return;
    const std::string name = StepName(step);
    // Searching from the back closes the newest open step of this name, so after a retry it is the
    // repeated erase that gets closed, not an earlier one that is already closed.
    for (auto it = record_.steps.rbegin(); it != record_.steps.rend(); ++it) {
        if (it->name != name || it->durationMs >= 0) continue;
        it->durationMs = now_() - it->startedAt;
        it->result = succeeded ? "ok" : "fail";
        break;
    }
    // The image is captured only after a successful load, so a failed load leaves size -1 and
    // empty texts.
    if (step == page::RunStep::Load && succeeded) record_.image = ImageOf(page);
    Observe(page);
    if (succeeded && step == page::RunStep::Erase) OpenWait(kStepWaitAfterErase);
    if (succeeded && step == page::RunStep::Download) OpenWait(kStepWaitAfterDownload);
}

void RunRecorder::RetryStarted(const page::CUpdatePage& page) {
    if (!active_) return;
    // Every open step, a wait included, is closed as fail before the retry's wait opens.
    CloseOpenSteps();
    ++record_.retries;
    Observe(page);
    OpenWait(kStepWaitForRetry);
}

void RunRecorder::RunEnded(const page::CUpdatePage& page, page::RunOutcome outcome, int exitCode) {
    if (!active_) return;
    Observe(page);
    CloseOpenSteps();
    record_.endedAt = now_();
    record_.verdict = outcome == page::RunOutcome::Passed   ? kVerdictPass
                      : outcome == page::RunOutcome::Failed ? kVerdictFail
                                                            : kVerdictHalted;
    record_.exitCode = exitCode;
    active_ = false;
    // An exit code below 0 is not yet known; ProcessEnded fills it in later and sends the record a
    // second time.
    exitCodePending_ = exitCode < 0;
    sink_.RunEnded(record_);
}

void RunRecorder::ProcessEnded(int exitCode) {
    if (active_) {
        CloseOpenSteps();
        record_.endedAt = now_();
        // The page never reported an end, so the run is stored as interrupted.
        record_.verdict = kVerdictInterrupted;
        record_.exitCode = exitCode;
        active_ = false;
        sink_.RunEnded(record_);
    } else if (exitCodePending_) {
        record_.exitCode = exitCode;
        exitCodePending_ = false;
        // The same record goes to the sink again, now with the process's exit code.
        sink_.RunEnded(record_);
    }
}

}  // namespace overta::history
