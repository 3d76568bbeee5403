#include "console/ConsoleMessageBoxes.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <iostream>

namespace overta::console {

using platform::BoxAnswer;
using platform::BoxButtons;
using platform::BoxIcon;
using platform::MessageLoop;
using platform::Window;

namespace {

// How long the terminal is watched before the loop gets its turn; timer
// ticks under a console box are late by at most this much.
constexpr int kTerminalPollMs = 20;

std::string Lowercase(std::string_view text) {
    std::string result;
    for (const char c : text) {
        if (!std::isspace(static_cast<unsigned char>(c))) {
            result.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
        }
    }
    return result;
}

}  // namespace

ConsoleMessageBoxes::ConsoleMessageBoxes(MessageLoop& loop, std::ostream& out, int inputFd,
                                         std::optional<std::string> answerSetting)
    : loop_(loop), out_(out), inputFd_(inputFd), answerSetting_(std::move(answerSetting)) {}

std::string ConsoleMessageBoxes::DisplayText(std::string_view text) {
    std::string shown;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
            continue;
        }
        shown.push_back(text[i]);
    }
    if (!shown.empty() && shown.back() == '\n') {
        shown.pop_back();
    }
    return shown;
}

BoxAnswer ConsoleMessageBoxes::Show(Window* /*owner*/, std::string_view text, std::string_view caption,
                                    BoxButtons buttons, BoxIcon /*icon*/) {
    out_ << '[' << caption << "] " << DisplayText(text) << '\n' << std::flush;
    if (buttons == BoxButtons::Ok) {
        return BoxAnswer::Ok;
    }
    if (isatty(inputFd_)) {
        return AskTerminal();
    }
    const bool yes = answerSetting_ && Lowercase(*answerSetting_) == "yes";
    out_ << "(y/n) " << (yes ? "yes" : "no") << '\n' << std::flush;
    return yes ? BoxAnswer::Yes : BoxAnswer::No;
}

BoxAnswer ConsoleMessageBoxes::AskTerminal() {
    for (;;) {
        out_ << "(y/n) " << std::flush;
        const std::optional<std::string> line = ReadLineWhileLoopRuns();
        if (!line) {
            out_ << '\n' << std::flush;
            return BoxAnswer::No;
        }
        const std::string answer = Lowercase(*line);
        if (answer == "y" || answer == "yes") {
            return BoxAnswer::Yes;
        }
        if (answer == "n" || answer == "no") {
            return BoxAnswer::No;
        }
    }
}

std::optional<std::string> ConsoleMessageBoxes::ReadLineWhileLoopRuns() {
    for (;;) {
        const auto newline = std::find(pending_.begin(), pending_.end(), '\n');
        if (newline != pending_.end()) {
            std::string line(pending_.begin(), newline);
            pending_.erase(pending_.begin(), newline + 1);
            return line;
        }
        pollfd watch{inputFd_, POLLIN, 0};
        const int ready = poll(&watch, 1, kTerminalPollMs);
        if (ready > 0) {
            char buffer[256];
            const ssize_t n = read(inputFd_, buffer, sizeof buffer);
            if (n > 0) {
                pending_.append(buffer, static_cast<std::size_t>(n));
                continue;
            }
            if (n == 0 || errno != EINTR) {
                if (pending_.empty()) {
                    return std::nullopt;
                }
                std::string line = std::move(pending_);
                pending_.clear();
                return line;
            }
        }
        loop_.RunFor(0);
    }
}

std::unique_ptr<platform::MessageBoxes> MakeConsoleMessageBoxes(MessageLoop& loop) {
    const char* answer = std::getenv("OVERTA_ANSWER");
    return std::make_unique<ConsoleMessageBoxes>(loop, std::cout, STDIN_FILENO,
                                                 answer ? std::optional<std::string>(answer) : std::nullopt);
}

}  // namespace overta::console
