// The command interpreter's "pause" on the terminal. Both front ends use it:
// the pause belongs to the terminal a tool was started from, not to a window,
// so the window front end has no pause of its own.
#pragma once

#include <ostream>

#include "console/TerminalInput.h"
#include "platform/PausePrompt.h"

namespace overta::console {

// Prints "Press any key to continue . . ." and waits for one key on the
// terminal. When the input is not a terminal (a production line running
// unattended, a test) it prints nothing and returns at once: there is nobody
// to press a key, and blocking would stop the line.
class ConsolePausePrompt final : public platform::PausePrompt {
public:
    ConsolePausePrompt(TerminalInput& input, std::ostream& out);
    explicit ConsolePausePrompt(TerminalInput& input);  // standard output

    void Pause() override;

private:
    TerminalInput& input_;
    std::ostream& out_;
};

}  // namespace overta::console
