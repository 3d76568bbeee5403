/*
 * Answers test message boxes from a first-in, first-out script, records each box, then runs the
 * loop for the entry's open time, as a modal box would.
 */
#include "platform/ScriptedMessageBoxes.h"

namespace overta::platform {

ScriptedMessageBoxes::ScriptedMessageBoxes(MessageLoop& loop) : loop_(loop) {}

void ScriptedMessageBoxes::Script(BoxAnswer answer, std::uint32_t openMs) {
    script_.push_back({answer, openMs});
}

BoxAnswer ScriptedMessageBoxes::DefaultAnswer(BoxButtons buttons) {
    return buttons == BoxButtons::YesNo ? BoxAnswer::No : BoxAnswer::Ok;
}

BoxAnswer ScriptedMessageBoxes::Show(Window* owner, std::string_view text, std::string_view caption,
                                     BoxButtons buttons, BoxIcon icon) {
    ShownBox box;
    box.owner = owner;
    box.text = std::string(text);
    box.caption = std::string(caption);
    box.buttons = buttons;
    box.icon = icon;
    // This default stays when the script is empty or the entry's answer is not one of the box's
    // buttons.
    box.answer = DefaultAnswer(buttons);
    box.openedAtTick = loop_.GetClock().TickCount();

    std::uint32_t openMs = 0;
    if (!script_.empty()) {
        // Each box uses up one entry, even one that does not fit, so later entries stay matched to
        // later boxes.
        const Entry entry = script_.front();
        script_.pop_front();
        box.scripted = true;
        openMs = entry.openMs;
        if (AnswerFitsButtons(entry.answer, buttons)) {
            box.answer = entry.answer;
        } else {
            box.scriptMismatch = true;
        }
    }
    const BoxAnswer answer = box.answer;
    // Recorded before the nested loop runs, so that boxes opened by handlers
    // under this one follow it in the record.
    shown_.push_back(std::move(box));
    // With no entry, openMs is 0, and RunFor(0) still delivers whatever is ready at once.
    loop_.RunFor(openMs);
    return answer;
}

}  // namespace overta::platform
