/*
 * Runs one showing of the disclaimer on DisclaimerState's press and release functions. Open reads
 * the record and decides whether anything is shown, and the front end then feeds in pointer events
 * or clicks. Record stores a completed answer at once, and Finish ends the showing. Hit tests use
 * the layout from the last SetClientSize, which starts as the 600 x 550 window.
 */
#include "updater/workflow/DisclaimerSession.h"

#include <filesystem>

#include "shared/IniReader.h"
#include "updater/workflow/DisclaimerRecord.h"

namespace overta::workflow {

DisclaimerSession::DisclaimerSession(std::string recordPath, platform::DebugOutput& debug)
    : recordPath_(std::move(recordPath)),
      debug_(debug),
      layout_(ComputeDisclaimerLayout(kDisclaimerWindowWidth, kDisclaimerWindowHeight)) {}

bool DisclaimerSession::Open(bool withButtons) {
    // Everything from an earlier showing is cleared, so the same session can be opened again.
    // shown_ stays false on the early return, which keeps Finish silent.
    state_ = DisclaimerState{};
    state_.withButtons = withButtons;
    recorded_.clear();
    acceptRecorded_ = false;
    if (!recordPath_.empty()) {
        CIniReader record(recordPath_);
        if (RecordSkipsDisclaimer(ReadAcceptanceRecord(record))) {
            state_.accepted = true;
            acceptRecorded_ = true;
            return false;
        }
    }
    shown_ = true;
    return true;
}

void DisclaimerSession::SetClientSize(int clientWidth, int clientHeight) {
    layout_ = ComputeDisclaimerLayout(clientWidth, clientHeight);
}

void DisclaimerSession::ButtonDown(int x, int y) {
    DisclaimerButtonDown(state_, layout_, x, y);
}

void DisclaimerSession::ButtonUp(int x, int y) {
    if (const auto value = DisclaimerButtonUp(state_, layout_, x, y)) Record(*value);
}

void DisclaimerSession::Click(const Rect& area) {
    // Clicks the middle of the area: Accept in the 600 x 550 layout is clicked at (144, 506).
    const int x = area.left + (area.right - area.left) / 2;
    const int y = area.top + (area.bottom - area.top) / 2;
    ButtonDown(x, y);
    ButtonUp(x, y);
}

void DisclaimerSession::ClickAccept() {
    Click(layout_.accept);
}

void DisclaimerSession::ClickDeny() {
    Click(layout_.deny);
}

void DisclaimerSession::CloseRequest() {
    DisclaimerCloseRequest(state_);
}

void DisclaimerSession::Record(std::string_view value) {
    // The outcome is set before the path check, so it holds even when there is nowhere to write
    // it.
    recorded_ = value;
    acceptRecorded_ = value == kAcceptValue;
    if (recordPath_.empty()) return;
    // The configuration folder need not exist yet on a fresh account.
    std::error_code ignored;
    std::filesystem::create_directories(std::filesystem::path(recordPath_).parent_path(), ignored);
    CIniReader record(recordPath_);
    WriteAcceptanceRecord(record, value);
}

void DisclaimerSession::Finish() {
    if (!shown_) return;
    shown_ = false;
    debug_.Write(kDisclaimerThreadExitLine);
}

}  // namespace overta::workflow
