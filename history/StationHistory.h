// StationHistory: where the update tool's records go. Every record is kept
// in the station's SQLite file; with a server configured it is also queued
// in the file's outbox, and the outbox is sent after the run (SendQueued),
// by the next run, or by `ovhistory sync`. FW_UpdateResult.json, the
// machine-readable result beside the text result files, is replaced at the
// end of every run.
//
// Nothing here may change a run: every failure becomes a debug line, and the
// first one of the process also a one-line notice for the operator; no
// exception leaves this class.
#pragma once

#include "history/HistoryLocation.h"
#include "history/OutboxSync.h"
#include "history/RunRecorder.h"
#include "history/SqliteHistory.h"
#include "platform/DebugOutput.h"

#include <functional>
#include <memory>
#include <string>

namespace overta::history {

// The update tool's time limit for one statement on the server.
inline constexpr int kStationStatementTimeoutMs = 5000;

class StationHistory final : public RunSink {
public:
    using Notice = std::function<void(const std::string&)>;
    StationHistory(HistoryLocation location, std::string resultFolder, platform::DebugOutput& debug, Notice notice);
    ~StationHistory() override;

    void RunStarted(const RunRecord& record) override;
    void RunEnded(const RunRecord& record) override;

    // Sends the outbox when a server is configured and something is queued.
    void SendQueued();

private:
    SqliteHistory* Local();
    void Problem(const std::string& what);

    HistoryLocation location_;
    std::string resultFolder_;
    platform::DebugOutput& debug_;
    Notice notice_;
    std::unique_ptr<SqliteHistory> local_;
    bool localFailed_ = false;
    bool noticeGiven_ = false;
    bool leftoversMarked_ = false;
};

}  // namespace overta::history
