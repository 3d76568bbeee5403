// The Windows command line built from an argument vector: each word as the
// rules write it, and every word read back whole by a splitter that follows
// the rules as documented (the real splitters are tried on Windows, in
// win32/Win32ProcessRunnerTest.cpp).
#include "platform/WindowsCommandLine.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace overta::platform {
namespace {

TEST(WindowsCommandLineTest, EachWordIsWrittenBareOrQuotedByTheRules) {
    const struct {
        std::string word;
        std::string written;
    } cases[] = {
        {"rescan", "rescan"},
        {"-cCreateUniformityTable", "-cCreateUniformityTable"},
        {"", "\"\""},
        {"*HID ID*", "\"*HID ID*\""},
        {"tab\there", "\"tab\there\""},
        {"line\nfeed", "\"line\nfeed\""},
        {"v\vtab", "\"v\vtab\""},
        {"say \"hi\"", "\"say \\\"hi\\\"\""},
        {"\"", "\"\\\"\""},
        // Backslashes stand for themselves unless a double quote follows.
        {"C:\\tools\\", "C:\\tools\\"},
        {"\\\\server\\share", "\\\\server\\share"},
        {"C:\\my tools\\", "\"C:\\my tools\\\\\""},
        {"a\\\"b", "\"a\\\\\\\"b\""},
        {"a\\\\\"b", "\"a\\\\\\\\\\\"b\""},
        {"a\\b c", "\"a\\b c\""},
        // Nothing a shell would read means anything here.
        {";echo", ";echo"},
        {"$HOME&|<>^%PATH%", "$HOME&|<>^%PATH%"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(QuoteWindowsArgument(c.word), c.written) << c.word;
    }
}

TEST(WindowsCommandLineTest, TheProgramIsAlwaysQuotedAndTheWordsFollowItOneSpaceApart) {
    EXPECT_EQ(WindowsCommandLine("C:\\station\\devcon.exe", {"remove", "*VID_1234 PID*"}),
              "\"C:\\station\\devcon.exe\" remove \"*VID_1234 PID*\"");
    EXPECT_EQ(WindowsCommandLine("C:\\Program Files\\x.exe", {}), "\"C:\\Program Files\\x.exe\"");
    EXPECT_EQ(WindowsCommandLine("x.exe", {"", ""}), "\"x.exe\" \"\" \"\"");
}

TEST(WindowsCommandLineTest, WhatNoCommandLineCanCarryIsRefused) {
    EXPECT_EQ(WindowsCommandLine("C:\\odd\"name.exe", {"a"}), std::nullopt);
    EXPECT_EQ(WindowsCommandLine(std::string("C:\\x.exe\0y", 10), {"a"}), std::nullopt);
    EXPECT_EQ(WindowsCommandLine("C:\\x.exe", {"a", std::string("b\0c", 3)}), std::nullopt);
}

// The words after the program's own, split as the documented rules say: a
// blank outside quotes ends a word; 2n backslashes before a quote are n
// and the quote toggles quoting; 2n+1 are n and a literal quote; other
// backslashes are themselves. The program's word runs to its closing quote.
std::vector<std::string> SplitByTheRules(const std::string& line) {
    std::vector<std::string> words;
    std::size_t i = 0;
    std::string program;
    if (line[i] == '"') {
        for (++i; i < line.size() && line[i] != '"'; ++i) program.push_back(line[i]);
        ++i;
    } else {
        for (; i < line.size() && line[i] != ' ' && line[i] != '\t'; ++i) program.push_back(line[i]);
    }
    words.push_back(program);
    for (;;) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
        if (i >= line.size()) break;
        std::string word;
        bool quoted = false;
        for (; i < line.size(); ++i) {
            const char c = line[i];
            if (!quoted && (c == ' ' || c == '\t')) break;
            if (c == '\\') {
                std::size_t n = 0;
                while (i < line.size() && line[i] == '\\') ++n, ++i;
                if (i < line.size() && line[i] == '"') {
                    word.append(n / 2, '\\');
                    if (n % 2 == 1) {
                        word.push_back('"');
                    } else {
                        quoted = !quoted;
                    }
                } else {
                    word.append(n, '\\');
                    --i;
                }
            } else if (c == '"') {
                quoted = !quoted;
            } else {
                word.push_back(c);
            }
        }
        words.push_back(word);
    }
    return words;
}

TEST(WindowsCommandLineTest, AnyWordsComeBackWholeAndInOrder) {
    const std::string program = "C:\\Program Files\\overta\\oVerta8350Suite.exe";
    std::vector<std::vector<std::string>> vectors = {
        {"-cCreateUniformityTable", "-v15", "-disableLog"},
        {"remove", "*HID ID*"},
        {"", "a b", "\"", "\\", "\\\\", "\\\"", "x\\", "x\\\\", "\" \"", "\\ \\"},
        {"injected\" \"-extra", "-v15\\\" -x"},
    };
    // Random words over the characters that matter to the rules.
    std::mt19937 random(21);
    const std::string alphabet = "ab \t\\\"";
    for (int n = 0; n < 300; ++n) {
        std::vector<std::string> words(1 + random() % 4);
        for (std::string& word : words) {
            const std::size_t length = random() % 8;
            for (std::size_t k = 0; k < length; ++k) word.push_back(alphabet[random() % alphabet.size()]);
        }
        vectors.push_back(words);
    }
    for (const auto& words : vectors) {
        const auto line = WindowsCommandLine(program, words);
        ASSERT_TRUE(line.has_value());
        std::vector<std::string> expected = {program};
        expected.insert(expected.end(), words.begin(), words.end());
        EXPECT_EQ(SplitByTheRules(*line), expected) << *line;
    }
}

}  // namespace
}  // namespace overta::platform
