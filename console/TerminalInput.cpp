#include "console/TerminalInput.h"

#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <utility>

namespace overta::console {

namespace {
// How long the input is watched before `whileWaiting` gets its turn: timer
// ticks under a question are late by at most this much.
constexpr int kPollMs = 20;
}  // namespace

TerminalInput::TerminalInput(int fd) : fd_(fd), terminal_(::isatty(fd) != 0) {}

bool TerminalInput::Fill(int timeoutMs) {
    if (ended_) return false;
    pollfd watch{fd_, POLLIN, 0};
    const int ready = ::poll(&watch, 1, timeoutMs);
    if (ready < 0 && errno != EINTR) {
        ended_ = true;
        return false;
    }
    if (ready <= 0) return true;  // nothing yet
    char buffer[256];
    const ssize_t n = ::read(fd_, buffer, sizeof buffer);
    if (n > 0) {
        pending_.append(buffer, static_cast<std::size_t>(n));
        return true;
    }
    // 0 is the end of input; a terminal that has gone away reads EIO.
    if (n == 0 || errno != EINTR) ended_ = true;
    return !ended_;
}

std::optional<std::string> TerminalInput::ReadLine(const std::function<void()>& whileWaiting) {
    for (;;) {
        const auto newline = std::find(pending_.begin(), pending_.end(), '\n');
        if (newline != pending_.end()) {
            std::string line(pending_.begin(), newline);
            pending_.erase(pending_.begin(), newline + 1);
            return line;
        }
        const std::size_t before = pending_.size();
        if (!Fill(whileWaiting ? kPollMs : -1)) {
            if (pending_.empty()) return std::nullopt;
            return std::exchange(pending_, std::string());
        }
        if (pending_.size() == before && whileWaiting) whileWaiting();
    }
}

std::optional<char> TerminalInput::ReadKey() {
    if (pending_.empty()) {
        // One key, not a line: switch off line mode and echo for the read.
        termios saved{};
        const bool haveSettings = ::tcgetattr(fd_, &saved) == 0;
        if (haveSettings) {
            termios raw = saved;
            raw.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
            raw.c_cc[VMIN] = 1;
            raw.c_cc[VTIME] = 0;
            ::tcsetattr(fd_, TCSANOW, &raw);
        }
        char key = 0;
        ssize_t n = 0;
        do {
            n = ::read(fd_, &key, 1);
        } while (n < 0 && errno == EINTR);
        if (haveSettings) ::tcsetattr(fd_, TCSANOW, &saved);
        if (n <= 0) {
            ended_ = true;
            return std::nullopt;
        }
        return key;
    }
    const char key = pending_.front();
    pending_.erase(0, 1);
    return key;
}

}  // namespace overta::console
