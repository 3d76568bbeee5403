/*
 * Shows message boxes as lines on an output stream and answers Yes/No questions from the terminal
 * or, without one, from a preset setting. Show prints the box and then picks where the answer
 * comes from; AskTerminal loops over input lines while keeping the message loop served.
 */
#include "console/ConsoleMessageBoxes.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <iostream>

namespace overta::console {

using platform::BoxAnswer;
using platform::BoxButtons;
using platform::BoxIcon;
using platform::MessageLoop;
using platform::Window;

namespace {

// Whitespace is removed as well as case folded, so " Y es" compares as "yes".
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

ConsoleMessageBoxes::ConsoleMessageBoxes(MessageLoop& loop, std::ostream& out, TerminalInput& input,
                                         std::optional<std::string> answerSetting)
    : loop_(loop), out_(out), input_(input), answerSetting_(std::move(answerSetting)) {}

BoxAnswer ConsoleMessageBoxes::Show(Window* /*owner*/, std::string_view text, std::string_view caption,
                                    BoxButtons buttons, BoxIcon /*icon*/) {
    out_ << '[' << caption << "] " << platform::BoxText(text) << '\n' << std::flush;
    if (buttons == BoxButtons::Ok) {
        return BoxAnswer::Ok;
    }
    if (input_.IsTerminal()) {
        return AskTerminal();
    }
    // An unset setting answers No; a set one is folded first, so " YES " answers Yes.
    const bool yes = answerSetting_ && Lowercase(*answerSetting_) == "yes";
    out_ << "(y/n) " << (yes ? "yes" : "no") << '\n' << std::flush;
    return yes ? BoxAnswer::Yes : BoxAnswer::No;
}

BoxAnswer ConsoleMessageBoxes::AskTerminal() {
    for (;;) {
        out_ << "(y/n) " << std::flush;
        // The callback runs the loop for zero time, so queued work and timers are served while the
        // line is awaited.
        const std::optional<std::string> line = input_.ReadLine([this] { loop_.RunFor(0); });
        if (!line) {
            out_ << '\n' << std::flush;
            return BoxAnswer::No;
        }
        const std::string answer = Lowercase(*line);
        // Anything other than y, yes, n or no, including an empty line, asks again.
        if (answer == "y" || answer == "yes") {
            return BoxAnswer::Yes;
        }
        if (answer == "n" || answer == "no") {
            return BoxAnswer::No;
        }
    }
}

std::unique_ptr<platform::MessageBoxes> MakeConsoleMessageBoxes(MessageLoop& loop, TerminalInput& input) {
    // An unset variable becomes nullopt; a set but empty one is kept and answers No.
    const char* answer = std::getenv("OVERTA_ANSWER");
    return std::make_unique<ConsoleMessageBoxes>(loop, std::cout, input,
                                                 answer ? std::optional<std::string>(answer) : std::nullopt);
}

}  // namespace overta::console
