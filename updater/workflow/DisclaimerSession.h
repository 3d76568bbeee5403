// One showing of the start-up disclaimer, whatever front end draws it: the
// acceptance record, the flags and the press/release logic of the two button
// areas, and the debugger line when the disclaimer ends. A front end (the
// terminal prompt, a window) feeds it what the operator does and asks it for
// the outcome; it draws nothing and runs no thread of its own.
//
//   Open(withButtons)    the first steps of StartDisclaimer: closeRequested
//                        cleared, the record read. "Accept" recorded: the
//                        outcome is accepted and nothing is shown (false).
//   SetClientSize(w, h)  the areas of a paint (DisclaimerLayout.h); a session
//                        starts laid out for the window's 600 x 550.
//   ButtonDown/ButtonUp  a left-button press or release at a client point;
//                        a release that completes a press on the same
//                        button writes "Accept" or "Deny" to the record and
//                        requests the close.
//   ClickAccept/ClickDeny  a press and a release in the middle of that
//                        button: how a front end without a pointer answers.
//   CloseRequest()       the window's close (or a terminal that is gone).
//   Finish()             the disclaimer has ended: the debugger line
//                        "[oVertaTester] KORU Thread Exit\r\n", once.
//
// The outcome (Accepted) is accepted only when "Accept" was recorded before
// or completed in this session. A window closed after a press on Accept
// whose release came outside the client area keeps the `accepted` flag set,
// and a program that went on on that flag alone would run on a declaration
// nobody accepted (and that is not recorded, so it is asked again next
// time): such a close counts as not accepted, like any other close.
//
// The record is written as soon as the answer is complete, so a program
// that ends right after a "Deny" still leaves it. A record that cannot be
// written does not change the answer: the operator is only asked again at
// the next start. Without a configuration folder (no record path) nothing is
// read or written and the disclaimer is shown at every start.
#pragma once

#include <string>
#include <string_view>

#include "platform/DebugOutput.h"
#include "updater/workflow/DisclaimerLayout.h"
#include "updater/workflow/DisclaimerState.h"

namespace overta::workflow {

class DisclaimerSession {
public:
    // `recordPath`: the acceptance record (AcceptanceRecordPath); empty when
    // there is no configuration folder.
    DisclaimerSession(std::string recordPath, platform::DebugOutput& debug);

    // True when the disclaimer must be shown.
    bool Open(bool withButtons);

    void SetClientSize(int clientWidth, int clientHeight);
    const DisclaimerLayout& Layout() const { return layout_; }

    void ButtonDown(int x, int y);
    void ButtonUp(int x, int y);
    void ClickAccept();
    void ClickDeny();
    void CloseRequest();

    // Idempotent: the line is written once per shown disclaimer.
    void Finish();

    const DisclaimerState& State() const { return state_; }
    bool CloseRequested() const { return state_.closeRequested; }
    bool Accepted() const { return acceptRecorded_; }
    // The value written to the record in this session, empty when none.
    const std::string& Recorded() const { return recorded_; }

private:
    void Click(const Rect& area);
    void Record(std::string_view value);

    std::string recordPath_;
    platform::DebugOutput& debug_;
    DisclaimerState state_;
    DisclaimerLayout layout_;
    bool acceptRecorded_ = false;
    bool shown_ = false;
    std::string recorded_;
};

}  // namespace overta::workflow
