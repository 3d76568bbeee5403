// Starting a helper on Windows: its 32-bit exit code read back as signed,
// and the words a helper is given, built into one command line and split
// back by the real splitters (the system's and the helper's C runtime's).
#include <gtest/gtest.h>

#include <windows.h>
#include <shellapi.h>

#include <climits>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/ProcessRunner.h"
#include "platform/WindowsCommandLine.h"
#include "platform/win32/WideText.h"
#include "tests/platform/ProcessRunnerFixture.h"
#include "tests/support/TestFolder.h"

namespace overta::platform {
namespace {

using test::ProcessRunnerTest;

TEST_F(ProcessRunnerTest, ExitCodesComeBackAsSigned32BitCodes) {
    const struct {
        const char* parameters;
        int exitCode;
    } cases[] = {{"0", 0},     {"3", 3},       {"-1", -1}, {"-4", -4},
                 {"252", 252}, {"1000", 1000}, {"-2147483648", INT_MIN}};
    for (const auto& c : cases) {
        const ProcessResult result = runner.RunAndWait(OVERTA_EXIT_WITH, c.parameters);
        ASSERT_EQ(result.outcome, ProcessResult::Outcome::Exited) << c.parameters;
        EXPECT_EQ(result.exitCode, c.exitCode) << c.parameters;
    }
}

// Words that the Windows rules treat specially: blanks, double quotes and
// backslashes in every position that matters.
const std::vector<std::vector<std::string>> kHardWords = {
    {"remove", "*HID ID*"},
    {"", "a b", "\"", "\\", "\\\\", "\\\"", "x\\", "x\\\\", "\" \"", "\\ \\", "C:\\my tools\\"},
    {"injected\" \"-extra", "-v15\\\" -x", "\t"},
    {"$HOME", ";echo", "`x`", "%PATH%", "a&b|c<d>e^f"},
};

TEST(WindowsCommandLineSplitTest, TheSystemSplitterGivesTheWordsBack) {
    const std::string program = "C:\\Program Files\\overta\\oVerta8350Suite.exe";
    for (const auto& words : kHardWords) {
        const auto line = WindowsCommandLine(program, words);
        ASSERT_TRUE(line.has_value());
        int count = 0;
        wchar_t** split = ::CommandLineToArgvW(Widen(*line).c_str(), &count);
        ASSERT_NE(split, nullptr);
        std::vector<std::string> back;
        for (int i = 0; i < count; ++i) back.push_back(Narrow(split[i]));
        ::LocalFree(split);
        std::vector<std::string> expected = {program};
        expected.insert(expected.end(), words.begin(), words.end());
        EXPECT_EQ(back, expected) << *line;
    }
}

// The helper's own C runtime splits its command line: started with the
// line built here, it writes back exactly the words.
TEST(WindowsCommandLineSplitTest, AHelpersRuntimeGivesTheWordsBack) {
    const overta::testing::ScopedTestFolder folder("overta-command-line");
    const std::string file = folder.File("words");
    for (const auto& words : kHardWords) {
        std::vector<std::string> arguments = {"0", file};
        arguments.insert(arguments.end(), words.begin(), words.end());
        const auto line = WindowsCommandLine(OVERTA_EXIT_WITH, arguments);
        ASSERT_TRUE(line.has_value());
        std::wstring commandLine = Widen(*line);
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        PROCESS_INFORMATION process{};
        ASSERT_TRUE(::CreateProcessW(Widen(OVERTA_EXIT_WITH).c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0,
                                     nullptr, nullptr, &startup, &process));
        ::WaitForSingleObject(process.hProcess, INFINITE);
        ::CloseHandle(process.hThread);
        ::CloseHandle(process.hProcess);
        // The helper writes text, so the file is read as text.
        std::ifstream in(file);
        std::stringstream written;
        written << in.rdbuf();
        std::string expected;
        for (const std::string& word : words) expected += word + "\n";
        EXPECT_EQ(written.str(), expected) << *line;
    }
}

// Through the runner: the parameter text's words reach the helper whole,
// also with blanks inside quotes and backslashes that end a word.
TEST_F(ProcessRunnerTest, TheChildGetsWordsWithBlanksAndBackslashesWhole) {
    const overta::testing::ScopedTestFolder folder("overta-process-runner");
    const std::string path = folder.File("args");
    const std::string parameters = "7 \"" + path + "\" \"C:\\my tools\\\" x\\ \"a \\b\" -x";
    const ProcessResult result = runner.RunAndWait(OVERTA_EXIT_WITH, parameters);
    std::ifstream in(path);
    std::stringstream written;
    written << in.rdbuf();
    EXPECT_EQ(result.exitCode, 7);
    EXPECT_EQ(written.str(), "C:\\my tools\\\nx\\\na \\b\n-x\n");
}

TEST_F(ProcessRunnerTest, APathNoCommandLineCanCarryIsAStartFailure) {
    const ProcessResult result = runner.RunAndWait("C:\\odd\"name.exe", "");
    EXPECT_EQ(result.outcome, ProcessResult::Outcome::StartFailed);
    EXPECT_EQ(result.error, ERROR_INVALID_PARAMETER);
}

}  // namespace
}  // namespace overta::platform
