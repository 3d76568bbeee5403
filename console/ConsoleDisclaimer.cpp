#include "console/ConsoleDisclaimer.h"

#include <cctype>

namespace overta::console {

ConsoleDisclaimer::ConsoleDisclaimer(std::FILE* in, std::FILE* out, bool interactive, std::string text)
    : in_(in), out_(out), interactive_(interactive), text_(std::move(text)) {}

void ConsoleDisclaimer::StartDisclaimer() {
    accepted = false;
    std::fprintf(out_, "%s\n", text_.c_str());
    if (!interactive_) {
        std::fputs("No terminal to accept the declaration on: not accepted.\n", out_);
        std::fflush(out_);
        return;
    }
    for (;;) {
        std::fputs("Accept or Deny? [a/d] ", out_);
        std::fflush(out_);
        char line[64];
        if (std::fgets(line, sizeof line, in_) == nullptr) return;  // closed: not accepted
        const int answer = std::tolower(static_cast<unsigned char>(line[0]));
        if (answer == 'a') {
            accepted = true;
            return;
        }
        if (answer == 'd') return;
    }
}

}  // namespace overta::console
