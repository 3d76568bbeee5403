// The command interpreter's "pause": a prompt that waits for one key, so that
// an operator can read what went wrong before the tool goes on.
#pragma once

#include <ostream>

namespace overta::platform {

class PausePrompt {
public:
    virtual ~PausePrompt() = default;
    virtual void Pause() = 0;
};

// Prints "Press any key to continue . . ." and waits for one key on the
// terminal. When the input is not a terminal (a production line running
// unattended, a test) it prints nothing and returns at once: there is nobody
// to press a key, and blocking would stop the line.
class TerminalPausePrompt final : public PausePrompt {
public:
    TerminalPausePrompt(int inputFd, std::ostream& out);
    TerminalPausePrompt();  // standard input and output

    void Pause() override;

private:
    int inputFd_;
    std::ostream& out_;
};

}  // namespace overta::platform
