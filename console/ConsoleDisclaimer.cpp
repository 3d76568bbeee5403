/*
 * Runs the start-up disclaimer on a terminal through a DisclaimerSession, which keeps the
 * acceptance state and record. StartDisclaimer opens the session and prints the centred text; with
 * buttons it then asks on the calling thread until the session sees a close request and finishes
 * it. StopDisclaimer ends a showing without buttons.
 */
#include "console/ConsoleDisclaimer.h"

#include "updater/workflow/DisclaimerLayout.h"
#include "updater/workflow/DisclaimerText.h"

#include <cctype>

namespace overta::console {

namespace {
constexpr const char* kQuestion = "Accept or Deny? [a/d] ";
constexpr const char* kNoTerminal = "No terminal to accept the declaration on: not accepted.\n";
}  // namespace

ConsoleDisclaimer::ConsoleDisclaimer(TerminalInput& in, std::FILE* out, std::string_view text, std::string recordPath,
                                     platform::DebugOutput& debug)
    : in_(in), out_(out), text_(text), session_(std::move(recordPath), debug) {}

void ConsoleDisclaimer::StartDisclaimer() {
    // When the session does not open, nothing is printed or asked, and accepted takes the
    // session's current answer.
    if (!session_.Open(withButtons)) {
        accepted = session_.Accepted();
        return;
    }
    PrintText();
    if (!withButtons) return;  // stays up until StopDisclaimer
    AskUntilAnswered();
    session_.Finish();
    accepted = session_.Accepted();
}

void ConsoleDisclaimer::StopDisclaimer() {
    session_.CloseRequest();
    session_.Finish();
}

void ConsoleDisclaimer::PrintText() {
    for (const std::string_view line : workflow::DisclaimerLines(text_)) {
        const std::size_t width = workflow::kDisclaimerMaxLineLength;
        // Short non-empty lines are centred: with a width of 80, a 40-character line gets (80 -
        // 40) / 2 = 20 spaces. Empty lines and lines at or past the width start at column zero.
        const std::size_t indent = !line.empty() && line.size() < width ? (width - line.size()) / 2 : 0;
        std::fprintf(out_, "%*s%.*s\n", static_cast<int>(indent), "", static_cast<int>(line.size()), line.data());
    }
    std::fflush(out_);
}

void ConsoleDisclaimer::AskUntilAnswered() {
    // Without a terminal the request is closed before any prompt, so nothing is ever clicked.
    if (!in_.IsTerminal()) {
        std::fputs(kNoTerminal, out_);
        std::fflush(out_);
        session_.CloseRequest();
        return;
    }
    while (!session_.CloseRequested()) {
        std::fputs(kQuestion, out_);
        std::fflush(out_);
        const std::optional<std::string> line = in_.ReadLine();
        if (!line) {
            std::fputs("\n", out_);
            session_.CloseRequest();  // the terminal is gone: not answered
            break;
        }
        // Only the first character of a line answers.
        if (line->empty()) continue;
        // The cast keeps a negative char out of tolower. Either case answers, and any other first
        // character asks again.
        switch (std::tolower(static_cast<unsigned char>(line->front()))) {
            case 'a': session_.ClickAccept(); break;
            case 'd': session_.ClickDeny(); break;
            default: break;
        }
    }
    std::fflush(out_);
}

}  // namespace overta::console
