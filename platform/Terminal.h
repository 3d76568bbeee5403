// The terminal under a console front end: whether a descriptor is one, input
// read as it comes (with a time limit, so a question can keep its message
// loop going), one key without line editing, and output that understands
// the terminal's control sequences.
#pragma once

#include <optional>
#include <string>

namespace overta::platform {

// The process's standard input and output, as descriptors on every system.
inline constexpr int kStandardInput = 0;
inline constexpr int kStandardOutput = 1;

bool IsTerminal(int fd);

enum class InputRead {
    Data,     // bytes were appended
    Nothing,  // the time ran out first
    Ended,    // the end of input, or the input went away
};

// Waits at most `timeoutMs` (-1: no limit) for input on `fd` and appends
// what can be read at once.
InputRead ReadAvailableInput(int fd, int timeoutMs, std::string& into);

// One key from `fd`, read with the terminal's line mode and echo off for
// it (on a descriptor that is no terminal: the next byte). nullopt at the
// end of input.
std::optional<char> ReadOneKey(int fd);

// Lets the terminal on `fd` act on control sequences (clearing the screen)
// and show UTF-8; false when `fd` is no terminal.
bool PrepareTerminalOutput(int fd);

// Output to `fd` goes out byte for byte, as the program wrote it. Windows'
// C runtime otherwise writes every "\n" as CR LF: a CR LF inside a text
// (an update log in a CSV field) would come out as CR CR LF, and the same
// report would differ by the system that printed it.
void WriteOutputAsIs(int fd);

}  // namespace overta::platform
