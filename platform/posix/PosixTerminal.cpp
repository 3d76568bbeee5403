#include "platform/Terminal.h"

#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>

namespace overta::platform {

bool IsTerminal(int fd) { return ::isatty(fd) != 0; }

InputRead ReadAvailableInput(int fd, int timeoutMs, std::string& into) {
    pollfd watch{fd, POLLIN, 0};
    const int ready = ::poll(&watch, 1, timeoutMs);
    if (ready < 0) return errno == EINTR ? InputRead::Nothing : InputRead::Ended;
    if (ready == 0) return InputRead::Nothing;
    char buffer[256];
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n > 0) {
        into.append(buffer, static_cast<std::size_t>(n));
        return InputRead::Data;
    }
    // 0 is the end of input; a terminal that has gone away reads EIO.
    if (n < 0 && errno == EINTR) return InputRead::Nothing;
    return InputRead::Ended;
}

std::optional<char> ReadOneKey(int fd) {
    termios saved{};
    const bool haveSettings = ::tcgetattr(fd, &saved) == 0;
    if (haveSettings) {
        termios raw = saved;
        raw.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
        raw.c_cc[VMIN] = 1;
        raw.c_cc[VTIME] = 0;
        ::tcsetattr(fd, TCSANOW, &raw);
    }
    char key = 0;
    ssize_t n = 0;
    do {
        n = ::read(fd, &key, 1);
    } while (n < 0 && errno == EINTR);
    if (haveSettings) ::tcsetattr(fd, TCSANOW, &saved);
    if (n <= 0) return std::nullopt;
    return key;
}

// Terminals here take control sequences and UTF-8 as they are.
bool PrepareTerminalOutput(int fd) { return IsTerminal(fd); }

// A POSIX system never changes the bytes written.
void WriteOutputAsIs(int) {}

}  // namespace overta::platform
