/*
 * Applies left-button presses and releases to the disclaimer flags, using the button areas of a
 * DisclaimerLayout. A press arms one button, and a release on that same button yields the value to
 * record.
 */
#include "updater/workflow/DisclaimerState.h"

#include "updater/workflow/DisclaimerRecord.h"

namespace overta::workflow {

void DisclaimerButtonDown(DisclaimerState& state, const DisclaimerLayout& layout, int x, int y) {
    if (!state.withButtons) {
        return;
    }
    if (layout.accept.Contains(x, y)) {
        state.denyPressed = false;
        state.accepted = true;
    } else {
        state.accepted = false;
    }
    // The Deny test runs after the Accept test, so where both areas hold the point, as the
    // all-zero areas do at (0, 0), Deny is the one armed.
    if (layout.deny.Contains(x, y)) {
        state.accepted = false;
        state.denyPressed = true;
    } else {
        state.denyPressed = false;
    }
}

std::optional<std::string_view> DisclaimerButtonUp(DisclaimerState& state, const DisclaimerLayout& layout, int x,
                                                   int y) {
    if (!state.withButtons) {
        return std::nullopt;
    }
    std::optional<std::string_view> record;
    if (layout.accept.Contains(x, y)) {
        state.denyPressed = false;
        if (state.accepted) {
            record = kAcceptValue;
            state.closeRequested = true;
        }
    } else {
        state.accepted = false;
    }
    // A release on Deny after a press on Accept finds accepted already cleared above and
    // denyPressed clear, so nothing is recorded.
    if (layout.deny.Contains(x, y)) {
        state.accepted = false;
        if (state.denyPressed) {
            record = kDenyValue;
            state.closeRequested = true;
        }
    } else {
        state.denyPressed = false;
    }
    return record;
}

void DisclaimerCloseRequest(DisclaimerState& state) {
    state.closeRequested = true;
}

}  // namespace overta::workflow
