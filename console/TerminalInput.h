// Standard input as the terminal front end reads it: one reader with one
// buffer for every question a tool asks there (the disclaimer's answer, a
// box's yes or no, the image file's name, the pause's key). Whatever an
// operator types ahead stays in that buffer for the next question, whoever
// asks it; separate readers (stdio for one, a private buffer for another,
// raw reads for a third) would each swallow what they read past their own
// answer.
#pragma once

#include <functional>
#include <optional>
#include <string>

namespace overta::console {

class TerminalInput {
public:
    // Reads `fd` (standard input in the tools); does not own it.
    explicit TerminalInput(int fd);

    // Whether the input is a terminal, someone there to answer.
    bool IsTerminal() const { return terminal_; }

    // One line without its '\n'; at the end of input the unfinished rest,
    // or nullopt when nothing is left. `whileWaiting`, when given, runs
    // every few milliseconds while nothing has arrived (a box keeps its
    // message loop going meanwhile).
    std::optional<std::string> ReadLine(const std::function<void()>& whileWaiting = {});

    // One key: the next byte typed ahead, else one key read with the
    // terminal's line mode and echo switched off for it. nullopt at the end
    // of input.
    std::optional<char> ReadKey();

private:
    // One read into the buffer, waiting at most `timeoutMs` (-1: no limit);
    // false at the end of input.
    bool Fill(int timeoutMs);

    int fd_;
    bool terminal_;
    bool ended_ = false;
    std::string pending_;  // read but not yet taken
};

}  // namespace overta::console
