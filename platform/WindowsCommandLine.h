// The command line of a Windows program, built from its argument vector.
//
// A Windows program is given one text, which its start-up code (the C
// runtime's, or CommandLineToArgvW) splits back into words by these rules:
//   - the program's own word, first, runs to the next blank, or when it
//     starts with a double quote to the next double quote; it has no
//     escapes, so it is always written quoted here (a Windows path holds no
//     double quote);
//   - every other word ends at a blank (space or tab) outside double quotes;
//     a double quote starts or ends a quoted stretch and is dropped;
//     backslashes are plain characters, except that 2n backslashes before a
//     double quote stand for n backslashes (the quote then counts as a
//     quote) and 2n+1 for n backslashes and a literal double quote.
// The text built here splits back into exactly the given words, whatever
// they hold: a word cannot end early, join the next or add one, so text
// from outside (a device's name in a helper's parameters) stays one word.
//
// Pure code, built on every system and tested on each.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace overta::platform {

// One word as written on a command line: as it is when it is not empty and
// holds no blank, double quote, line feed or vertical tab; else in double
// quotes, each double quote inside preceded by a backslash and each run of
// backslashes before a double quote (or the closing one) doubled.
std::string QuoteWindowsArgument(std::string_view word);

// The whole command line: the program quoted, then each word quoted by
// QuoteWindowsArgument, separated by single spaces. nullopt when the
// program holds a double quote or any text holds a NUL, which no command
// line can carry.
std::optional<std::string> WindowsCommandLine(std::string_view program, const std::vector<std::string>& words);

}  // namespace overta::platform
