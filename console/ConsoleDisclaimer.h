// The start-up disclaimer on a terminal: the text, then a question that is
// answered Accept or Deny. Without a terminal nobody can accept it, so it is
// not accepted (as when its window is closed).
#pragma once

#include "updater/workflow/Disclaimer.h"

#include <cstdio>
#include <string>

namespace overta::console {

class ConsoleDisclaimer : public workflow::Disclaimer {
public:
    ConsoleDisclaimer(std::FILE* in, std::FILE* out, bool interactive, std::string text);

    void StartDisclaimer() override;
    void StopDisclaimer() override {}

private:
    std::FILE* in_;
    std::FILE* out_;
    bool interactive_;
    std::string text_;
};

}  // namespace overta::console
