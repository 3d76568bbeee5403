// Message boxes on a terminal, for the console front end.
//
// A box prints "[caption] text" on one line (the text's CR LF line breaks
// become plain line breaks, a trailing one is dropped). An OK box returns at
// once: the console view is meant for unattended runs and never stops on a
// notice. A Yes/No box asks "(y/n) " when the input is a terminal and waits
// for y/yes or n/no (end of input means No), keeping the message loop running
// meanwhile so timers tick as under a windowed box. When the input is not a
// terminal the answer comes from OVERTA_ANSWER: "yes" answers Yes, anything
// else or nothing answers No, and the answer is printed after the prompt so
// that a log shows what was decided. The owner window plays no part here.
#pragma once

#include <memory>
#include <optional>
#include <ostream>
#include <string>

#include "console/TerminalInput.h"
#include "platform/MessageBoxes.h"
#include "platform/MessageLoop.h"

namespace overta::console {

class ConsoleMessageBoxes final : public platform::MessageBoxes {
public:
    // answerSetting: the value of OVERTA_ANSWER (nullopt when unset).
    ConsoleMessageBoxes(platform::MessageLoop& loop, std::ostream& out, TerminalInput& input,
                        std::optional<std::string> answerSetting);

    platform::BoxAnswer Show(platform::Window* owner, std::string_view text, std::string_view caption,
                             platform::BoxButtons buttons, platform::BoxIcon icon) override;

private:
    platform::BoxAnswer AskTerminal();

    platform::MessageLoop& loop_;
    std::ostream& out_;
    TerminalInput& input_;
    std::optional<std::string> answerSetting_;
};

// The boxes of a program on the terminal: `input` (standard input) and
// standard output, with OVERTA_ANSWER for unattended Yes/No questions.
std::unique_ptr<platform::MessageBoxes> MakeConsoleMessageBoxes(platform::MessageLoop& loop, TerminalInput& input);

}  // namespace overta::console
