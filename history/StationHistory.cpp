/*
 * Routes each run's records to the station's SQLite history, which Local opens on the first call
 * that needs it and never retries after a failure. RunStarted marks leftover started runs once per
 * object, then saves the new record. RunEnded first replaces the JSON result file, then saves the
 * record, and also queues it when a server URL is set. SendQueued pushes that queue through the
 * module sync. Every failure goes through Problem.
 */
#include "history/StationHistory.h"

#include "history/RunOwner.h"
#include "history/RunRecordJson.h"
#include "history/ServerModuleSync.h"
#include "platform/WholeFile.h"
#include "updater/workflow/ResultFiles.h"

namespace overta::history {

StationHistory::StationHistory(HistoryLocation location, std::string resultFolder, platform::DebugOutput& debug,
                               Notice notice)
    : location_(std::move(location)), resultFolder_(std::move(resultFolder)), debug_(debug), notice_(std::move(notice)) {
    // A location error found while reading the environment is reported at once, so it can take the
    // one notice before any run starts.
    if (!location_.error.empty()) Problem(location_.error);
}

StationHistory::~StationHistory() = default;

void StationHistory::Problem(const std::string& what) {
    debug_.Write("[oVertaUpdate] History: " + what + "\n");
    // noticeGiven_ latches only when a Notice callback is set, so later problems reach only the
    // debug output; with an empty Notice every problem stays a debug line.
    if (!noticeGiven_ && notice_) {
        noticeGiven_ = true;
        notice_("run history: " + what);
    }
}

SqliteHistory* StationHistory::Local() {
    // Both an open history and a failed attempt are remembered, so a missing or broken file is
    // reported once and later calls just return nullptr.
    if (local_ || localFailed_) return local_.get();
    if (location_.sqlitePath.empty()) {
        localFailed_ = true;
        Problem("no place for the station's history (neither XDG_STATE_HOME nor HOME is set)");
        return nullptr;
    }
    try {
        local_ = std::make_unique<SqliteHistory>(location_.sqlitePath);
    } catch (const HistoryError& e) {
        localFailed_ = true;
        Problem(e.what());
    }
    return local_.get();
}

void StationHistory::RunStarted(const RunRecord& record) {
    SqliteHistory* local = Local();
    if (local == nullptr) return;
    try {
        if (!leftoversMarked_) {
            // Only one update tool runs on a station, so a "started" run of
            // this station whose process is gone was killed: say so, once.
            leftoversMarked_ = true;
            // The predicate decides, for each started record of this station, whether its process
            // is gone; the last argument tells MarkInterrupted whether a server is configured.
            local->MarkInterrupted(record.station, [&](const RunRecord& r) { return RunIsGone(r, record.station); },
                                   !location_.serverUrl.empty());
        }
        local->Save(record);
    } catch (const HistoryError& e) {
        Problem(e.what());
    }
}

void StationHistory::RunEnded(const RunRecord& record) {
    std::string error;
    // The result file is written before the database is touched, so a history that cannot be
    // opened still leaves the JSON result; an empty resultFolder_ skips it, and the folder is
    // joined to the file name as is, so it must end in a separator.
    if (!resultFolder_.empty() &&
        !platform::ReplaceFileAtomically(resultFolder_ + std::string(workflow::kResultJsonFileName), JsonText(ToJson(record), 2) + "\n",
                                         &error))
        Problem(std::string(workflow::kResultJsonFileName) + ": " + error);
    SqliteHistory* local = Local();
    if (local == nullptr) return;
    try {
        if (location_.serverUrl.empty())
            local->Save(record);
        else
            local->SaveAndQueue(record);
    } catch (const HistoryError& e) {
        Problem(e.what());
    }
}

void StationHistory::SendQueued() {
    if (location_.serverUrl.empty()) return;
    SqliteHistory* local = Local();
    if (local == nullptr) return;
    // Refused records and a transport error are reported separately; result.left is the count
    // still waiting in the outbox after this attempt.
    const SyncResult result = SyncOutboxThroughModule(*local, location_.serverUrl, kStationStatementTimeoutMs);
    for (const auto& refused : result.refused)
        Problem("the server refused run " + refused.runId + " (kept aside in the station's outbox): " + refused.why);
    if (!result.error.empty())
        Problem(result.error + " (" + std::to_string(result.left) +
                " record(s) kept in the station's outbox for the next run or ovhistory sync)");
}

}  // namespace overta::history
