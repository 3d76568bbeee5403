/*
 * Reads standard input through one buffer: Fill appends whatever one read brings, ReadLine cuts
 * whole lines off its front, and ReadKey takes the first buffered byte before reading anything
 * new, so input typed ahead serves whichever question comes next.
 */
#include "console/TerminalInput.h"

#include <algorithm>
#include <utility>

#include "platform/Terminal.h"

namespace overta::console {

namespace {
// How long the input is watched before `whileWaiting` gets its turn: timer
// ticks under a question are late by at most this much.
constexpr int kPollMs = 20;
}  // namespace

TerminalInput::TerminalInput(int fd) : fd_(fd), terminal_(platform::IsTerminal(fd)) {}

bool TerminalInput::Fill(int timeoutMs) {
    if (ended_) return false;
    // Once the end is seen, later calls return false without reading again.
    if (platform::ReadAvailableInput(fd_, timeoutMs, pending_) == platform::InputRead::Ended) ended_ = true;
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
        // With a callback each wait lasts at most kPollMs so the callback can run; without one the
        // read blocks.
        if (!Fill(whileWaiting ? kPollMs : -1)) {
            if (pending_.empty()) return std::nullopt;
            // At the end of input an unfinished last line is still returned, and the buffer is
            // left empty.
            return std::exchange(pending_, std::string());
        }
        // Only a poll that brought nothing runs the callback; new bytes without a newline loop
        // back to search again.
        if (pending_.size() == before && whileWaiting) whileWaiting();
    }
}

std::optional<char> TerminalInput::ReadKey() {
    if (pending_.empty()) {
        const auto key = platform::ReadOneKey(fd_);
        if (!key) ended_ = true;
        return key;
    }
    const char key = pending_.front();
    pending_.erase(0, 1);
    return key;
}

}  // namespace overta::console
