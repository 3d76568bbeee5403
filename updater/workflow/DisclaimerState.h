// The disclaimer's flags and what the window does with a press and a release
// of the left mouse button: a pure state machine that a front end (a window,
// a terminal prompt, a test) feeds with the pointer positions.
//
// How a front end runs the disclaimer (its StartDisclaimer/StopDisclaimer):
//
//   Start-up clears every flag, sets withButtons and calls StartDisclaimer.
//   StartDisclaimer:
//     1. Clear closeRequested.
//     2. Read the acceptance record (DisclaimerRecord.h). When it is exactly
//        "Accept", set accepted and return at once: no window.
//     3. Otherwise start the window on a thread of its own; with
//        withButtons, wait for that thread to end (no time limit) and free it.
//   The window thread shows the window (DisclaimerLayout.h for its geometry)
//   and loops until closeRequested is set or the window's loop is told to
//   quit: it handles waiting input, else paints when DisclaimerPaintDue,
//   then sleeps 10 ms. On its way out it writes kDisclaimerThreadExitLine
//   to the debugger output.
//   On return `accepted` is the answer: start-up goes on only when it is set
//   (or when withButtons is clear).
//   StopDisclaimer, after the update page has closed: set closeRequested,
//   wait for a window thread that still runs, free it and the font.
//
// Outcomes: a release inside Accept after a press inside Accept records
// "Accept" and closes; the same on Deny records "Deny" and closes (start-up
// then ends the program). A press on one button and a release on the other
// leaves both flags clear and the window open. Closing the window sets only
// closeRequested; the program then goes on only if `accepted` is set, which
// happens only when Accept was pressed and the release came outside the
// client area (no release message reached the window). DisclaimerSession.h
// runs a disclaimer on these pieces and counts such a close as not accepted.
//
// The areas are those of the last paint; before the first paint they are
// all zero, so a click then changes nothing that could be recorded.
#pragma once

#include <optional>
#include <string_view>

#include "updater/workflow/DisclaimerLayout.h"

namespace overta::workflow {

struct DisclaimerState {
    bool closeRequested = false;
    bool accepted = false;
    bool denyPressed = false;
    bool withButtons = false;

    friend bool operator==(const DisclaimerState&, const DisclaimerState&) = default;
};

// A left-button press at (x, y); nothing without withButtons.
void DisclaimerButtonDown(DisclaimerState& state, const DisclaimerLayout& layout, int x, int y);

// A left-button release at (x, y). Returns the value to write to the
// acceptance record (kAcceptValue or kDenyValue) when the release completes
// a press on the same button; closeRequested is then set.
std::optional<std::string_view> DisclaimerButtonUp(DisclaimerState& state, const DisclaimerLayout& layout, int x,
                                                   int y);

// The window's close request.
void DisclaimerCloseRequest(DisclaimerState& state);

}  // namespace overta::workflow
