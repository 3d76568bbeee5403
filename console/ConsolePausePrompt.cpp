#include "console/ConsolePausePrompt.h"

#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <iostream>

namespace overta::console {

ConsolePausePrompt::ConsolePausePrompt(int inputFd, std::ostream& out) : inputFd_(inputFd), out_(out) {}

ConsolePausePrompt::ConsolePausePrompt() : ConsolePausePrompt(STDIN_FILENO, std::cout) {}

void ConsolePausePrompt::Pause() {
    if (!isatty(inputFd_)) {
        return;
    }
    out_ << "Press any key to continue . . ." << std::flush;

    // One key, not a line: switch off line buffering and echo for the read.
    termios saved{};
    const bool haveSettings = tcgetattr(inputFd_, &saved) == 0;
    if (haveSettings) {
        termios raw = saved;
        raw.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
        raw.c_cc[VMIN] = 1;
        raw.c_cc[VTIME] = 0;
        tcsetattr(inputFd_, TCSANOW, &raw);
    }
    char key = 0;
    ssize_t n = 0;
    do {
        n = read(inputFd_, &key, 1);
    } while (n < 0 && errno == EINTR);
    if (haveSettings) {
        tcsetattr(inputFd_, TCSANOW, &saved);
    }
    out_ << '\n' << std::flush;
}

}  // namespace overta::console
