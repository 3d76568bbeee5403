// Message boxes for tests: every box is recorded, and the answers come from
// a script, one entry per box in the order the boxes open.
//
// A scripted entry may keep its box open for a while of loop time; during
// that time (and for RunFor(0) when it is not held open) the loop delivers
// what becomes ready, as a modal box's nested loop does, so timers tick and
// posted messages arrive "under" the box. A quit request made meanwhile
// closes the box early with its answer and stays pending for the Run below.
//
// A box with no script entry left answers the default and is still recorded:
// OK for an OK box and No for a Yes/No box, the answer that starts nothing
// irreversible (no erase, no download of an unmatched image). An entry whose
// answer is not one of the box's buttons (Yes for an OK box) cannot be given
// by a real box either: the box answers the default and the record says the
// script did not fit, so the test can catch its own mistake.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "platform/MessageBoxes.h"
#include "platform/MessageLoop.h"

namespace overta::platform {

class ScriptedMessageBoxes final : public MessageBoxes {
public:
    struct ShownBox {
        Window* owner = nullptr;
        std::string text;
        std::string caption;
        BoxButtons buttons = BoxButtons::Ok;
        BoxIcon icon = BoxIcon::None;
        BoxAnswer answer = BoxAnswer::Ok;
        bool scripted = false;       // an entry of the script was used
        bool scriptMismatch = false; // ... but its answer was not a button of the box
        std::uint32_t openedAtTick = 0;  // loop clock's tick count when it opened
    };

    explicit ScriptedMessageBoxes(MessageLoop& loop);

    // Appends an entry: the answer of the next unanswered box and how long
    // (loop milliseconds) that box stays open.
    void Script(BoxAnswer answer, std::uint32_t openMs = 0);

    BoxAnswer Show(Window* owner, std::string_view text, std::string_view caption, BoxButtons buttons,
                   BoxIcon icon) override;

    // Every box shown so far, in the order they opened.
    const std::vector<ShownBox>& Shown() const { return shown_; }

    // Script entries not yet used.
    std::size_t ScriptLeft() const { return script_.size(); }

    static BoxAnswer DefaultAnswer(BoxButtons buttons);

private:
    struct Entry {
        BoxAnswer answer;
        std::uint32_t openMs;
    };

    MessageLoop& loop_;
    std::deque<Entry> script_;
    std::vector<ShownBox> shown_;
};

}  // namespace overta::platform
