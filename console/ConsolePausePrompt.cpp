/*
 * Shows the pause only when the input is a terminal, reading one key through the shared
 * TerminalInput.
 */
#include "console/ConsolePausePrompt.h"

#include <iostream>

namespace overta::console {

ConsolePausePrompt::ConsolePausePrompt(TerminalInput& input, std::ostream& out) : input_(input), out_(out) {}

ConsolePausePrompt::ConsolePausePrompt(TerminalInput& input) : ConsolePausePrompt(input, std::cout) {}

void ConsolePausePrompt::Pause() {
    if (!input_.IsTerminal()) {
        return;
    }
    out_ << "Press any key to continue . . ." << std::flush;
    // A key typed ahead is taken from the buffer first, without waiting.
    input_.ReadKey();
    out_ << '\n' << std::flush;
}

}  // namespace overta::console
