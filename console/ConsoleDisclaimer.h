// The start-up disclaimer on a terminal: the text, each line centred as the
// window centres it, then the question "Accept or Deny? [a/d] " until one of
// the two is answered. An answer is a click in the middle of that button, so
// the acceptance record is written exactly as the window writes it.
//
// Nobody can accept without a terminal: with standard input not a terminal,
// or when it ends before an answer, the disclaimer is closed unanswered, as
// when its window is closed, and start-up ends the program.
//
// The prompt runs on the calling thread: start-up waits for the answer
// anyway, and a terminal has no window loop to keep alive meanwhile. Shown
// without buttons (start-up always asks for them), the text is only printed
// and the disclaimer ends at StopDisclaimer.
#pragma once

#include "console/TerminalInput.h"
#include "updater/workflow/Disclaimer.h"
#include "updater/workflow/DisclaimerSession.h"

#include <cstdio>
#include <string>
#include <string_view>

namespace overta::console {

class ConsoleDisclaimer : public workflow::Disclaimer {
public:
    // `recordPath`: the acceptance record, empty when there is no
    // configuration folder.
    ConsoleDisclaimer(TerminalInput& in, std::FILE* out, std::string_view text, std::string recordPath,
                      platform::DebugOutput& debug);

    void StartDisclaimer() override;
    void StopDisclaimer() override;

private:
    void PrintText();
    void AskUntilAnswered();

    TerminalInput& in_;
    std::FILE* out_;
    std::string text_;
    workflow::DisclaimerSession session_;
};

}  // namespace overta::console
