/*
 * Parses the frame-file text format of FrameFile.h in a single line-by-line pass into a map of
 * frames keyed by frequency. A "frequency" line opens a new frame, and every later non-blank line
 * appends one row of values to it. Every fault goes through Refuse as a std::invalid_argument
 * carrying the 1-based line number. ReadFrameFile reads the whole file and prefixes the path to
 * parse errors, while a failed read becomes std::runtime_error.
 */
#include "sim/FrameFile.h"

#include <charconv>
#include <cstdint>
#include <limits>
#include <sstream>
#include <stdexcept>

#include "platform/WholeFile.h"

namespace overta::sim {

namespace {

constexpr std::string_view kFrequencyWord = "frequency";

// The single exit for parse errors; the message always starts with "frame file line N: ".
[[noreturn]] void Refuse(int line, const std::string& why) {
    throw std::invalid_argument("frame file line " + std::to_string(line) + ": " + why);
}

// from_chars must consume the whole word, so "12x", "1.5" and "+5" are refused. A number too large
// for long also fails here through its error code. Both bounds are inclusive.
int ParseInt(const std::string& word, int line, long low, long high) {
    long value = 0;
    const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
    if (error != std::errc() || end != word.data() + word.size())
        Refuse(line, "'" + word + "' is not a decimal number");
    if (value < low || value > high)
        Refuse(line, word + " is outside " + std::to_string(low) + ".." + std::to_string(high));
    return static_cast<int>(value);
}

}  // namespace

FrameSet ParseFrameText(std::string_view text) {
    FrameSet frames;
    FrameRows* current = nullptr;
    int currentFrequency = -1;
    int frequencyLine = 0;
    // Runs before each new "frequency" line and once at the end of the text, so an empty frame is
    // reported at its own frequency line rather than at the line where the emptiness is noticed.
    auto finishFrame = [&] {
        if (current != nullptr && current->empty())
            Refuse(frequencyLine, "frequency " + std::to_string(currentFrequency) + " has no rows");
    };
    std::istringstream in{std::string(text)};
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        // Cuts the comment first, so "frequency 3 # note" passes the no-extra-word test and a line
        // holding only a comment is skipped as blank.
        line = line.substr(0, line.find('#'));
        std::istringstream words(line);
        std::string first;
        if (!(words >> first)) continue;
        if (first == kFrequencyWord) {
            finishFrame();
            std::string value, extra;
            if (!(words >> value) || (words >> extra)) Refuse(number, "expected \"frequency F\"");
            currentFrequency = ParseInt(value, number, 0, kFrameFileFrequencies - 1);
            // Must run before `frames[...]` below, since operator[] would insert the entry and
            // make every frequency look already given.
            if (frames.contains(currentFrequency))
                Refuse(number, "frequency " + value + " is given twice");
            // The pointer stays valid while later frequencies are inserted, because std::map never
            // moves its nodes.
            current = &frames[currentFrequency];
            frequencyLine = number;
            continue;
        }
        if (current == nullptr) Refuse(number, "values before the first \"frequency\" line");
        std::vector<int> row;
        // The first word is already extracted. Each pass parses `word`, clears it and tries
        // another extraction, and the loop ends when a failed extraction leaves `word` empty.
        for (std::string word = first; !word.empty(); word.clear(), words >> word)
            row.push_back(ParseInt(word, number, std::numeric_limits<std::int16_t>::min(),
                                   std::numeric_limits<std::int16_t>::max()));
        // The first row fixes the column count: after a 5-value first row, a 4-value row is
        // refused.
        if (!current->empty() && row.size() != current->front().size())
            Refuse(number, "row of " + std::to_string(row.size()) + " values in a frame of " +
                               std::to_string(current->front().size()) + " columns");
        current->push_back(std::move(row));
    }
    finishFrame();
    return frames;
}

FrameSet ReadFrameFile(const std::string& path) {
    const platform::FileRead read = platform::ReadFile(path);
    if (!read.Ok()) throw std::runtime_error("cannot read frame file " + path + ": " + read.Reason());
    try {
        // Only parse errors get the path added; a failed read has already thrown with the path
        // above.
        return ParseFrameText(read.bytes);
    } catch (const std::invalid_argument& e) {
        throw std::invalid_argument(path + ": " + e.what());
    }
}

}  // namespace overta::sim
