// Debug output backends: the capture keeps lines verbatim, the log backends
// make one line of each call. The system's own backend and the choice
// between it and standard error are tested with each system (posix/, win32/).
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>
#include <thread>

#include "platform/CaptureDebugOutput.h"
#include "platform/StderrDebugOutput.h"

namespace overta::platform {
namespace {

using ::testing::ElementsAre;

// StripLineEnd removes at most one trailing "\r\n" or "\n". A lone trailing "\r" stays, a doubled
// ending loses only its last, and inner line ends are untouched.
TEST(DebugOutputTest, StripLineEndRemovesExactlyOneEnding) {
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"[oVertaUpdate] Erase Flash.\r\n", "[oVertaUpdate] Erase Flash."},
        {"line\n", "line"},
        {"oVertaAutoUpdate Result: PASS!", "oVertaAutoUpdate Result: PASS!"},
        {"[oVertaUpdate] Update Error, Wait Retry!\r\n\r\n", "[oVertaUpdate] Update Error, Wait Retry!\r\n"},
        {"timeout!\r\nPlease try again.\r\n", "timeout!\r\nPlease try again."},
        {"ends in CR\r", "ends in CR\r"},
        {"\r\n", ""},
        {"", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(StripLineEnd(c.in), c.out) << c.in;
    }
}

// Capture stores each written string unchanged, line ending included. An empty write still adds an
// empty line, and Clear drops them all.
TEST(DebugOutputTest, CaptureKeepsLinesVerbatimAndInOrder) {
    CaptureDebugOutput capture;
    capture.Write("[oVertaUpdate] Scan device Fail!\r\n");
    capture.Write("Accept: 1\r\n");
    capture.Write("no ending");
    capture.Write("");
    EXPECT_THAT(capture.Lines(),
                ElementsAre("[oVertaUpdate] Scan device Fail!\r\n", "Accept: 1\r\n", "no ending", ""));
    capture.Clear();
    EXPECT_TRUE(capture.Lines().empty());
}

// Two threads write 200 lines each. Every one of the 400 stored lines must equal one of the two
// inputs, so no write may be torn or mixed with another; the order between threads is not checked.
TEST(DebugOutputTest, CaptureTakesLinesFromSeveralThreadsWhole) {
    CaptureDebugOutput capture;
    auto writer = [&](const std::string& line) {
        for (int i = 0; i < 200; ++i) {
            capture.Write(line);
        }
    };
    std::thread one(writer, "[oVertaTester] KORU Thread Exit\r\n");
    std::thread two(writer, "[oVertaUpdate] Scan device Fail!\r\n");
    one.join();
    two.join();
    const auto lines = capture.Lines();
    ASSERT_EQ(lines.size(), 400u);
    for (const auto& line : lines) {
        EXPECT_TRUE(line == "[oVertaTester] KORU Thread Exit\r\n" || line == "[oVertaUpdate] Scan device Fail!\r\n")
            << line;
    }
}

// Each write loses one line ending and gains "\n". "\r\n" therefore becomes "\n", and a string
// with no ending still ends its own line.
TEST(DebugOutputTest, StderrBackendWritesOneLinePerCall) {
    std::ostringstream err;
    StderrDebugOutput output(err);
    output.Write("[oVertaUpdate] Erase Flash.\r\n");
    output.Write("oVertaAutoUpdate Result: FAIL!");
    output.Write("Deny: 0\n");
    EXPECT_EQ(err.str(), "[oVertaUpdate] Erase Flash.\noVertaAutoUpdate Result: FAIL!\nDeny: 0\n");
}

}  // namespace
}  // namespace overta::platform
