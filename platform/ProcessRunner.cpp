/*
 * Splits a parameter text into argument words; blanks outside quotes separate words, and double
 * quotes group blanks and are dropped from the words.
 */
#include "platform/ProcessRunner.h"

namespace overta::platform {

namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

}  // namespace

std::vector<std::string> SplitParameters(std::string_view parameters) {
    std::vector<std::string> words;
    std::string word;
    bool inWord = false;
    bool quoted = false;
    for (const char c : parameters) {
        // A quote marks a word even before any character is added, so "" yields an empty argument,
        // and a"b c"d yields the single word ab cd.
        if (c == '"') {
            quoted = !quoted;
            inWord = true;
        } else if (IsBlank(c) && !quoted) {
            if (inWord) {
                words.push_back(std::move(word));
                word.clear();
                inWord = false;
            }
        } else {
            word.push_back(c);
            inWord = true;
        }
    }
    if (inWord) {
        words.push_back(std::move(word));
    }
    return words;
}

}  // namespace overta::platform
