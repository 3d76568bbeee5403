/*
 * Tests the frame text format. A "frequency N" line opens a frame for N in 0..19, and each
 * following line is one row of whitespace-separated integers that must fit in a signed 16 bits. A
 * '#' starts a comment and blank lines are skipped. ParseFrameText turns the text into a FrameSet
 * keyed by frequency and throws std::invalid_argument naming the faulty line; ReadFrameFile does
 * the same for a file and puts the path first.
 */
#include "sim/FrameFile.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <stdexcept>
#include <string>

#include "tests/support/TestFolder.h"

namespace overta::sim {
namespace {

TEST(FrameFile, ParsesFramesByFrequency) {
    const FrameSet frames = ParseFrameText(
        "# two frequencies\n"
        "frequency 3\n"
        "  1 -2  3   # row 0\n"
        "\n"
        "32767 -32768 0\n"
        "frequency 0\n"
        "7\n");
    // Frames need not come in order: frequency 0 after frequency 3 gets its own entry, and a frame
    // of one value per row is allowed.
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames.at(3), (FrameRows{{1, -2, 3}, {32767, -32768, 0}}));
    EXPECT_EQ(frames.at(0), (FrameRows{{7}}));
    // Text with no frame at all gives an empty set, not an error.
    EXPECT_TRUE(ParseFrameText("# nothing but a comment\n\n").empty());
}

TEST(FrameFile, MalformedTextIsRefusedWithItsLine) {
    struct Case {
        const char* text;
        const char* fault;  // part of the message
    };
    // The first row of a frame sets its width, so the third line of the second case fails at 3
    // values against 2. A frequency with no rows is reported at its own header line, whether the
    // next header or the end of the text shows it empty.
    const Case cases[] = {
        {"1 2 3\n", "line 1: values before"},
        {"frequency 0\n1 2\n1 2 3\n", "line 3: row of 3 values in a frame of 2"},
        {"frequency 0\n1 x\n", "line 2: 'x' is not"},
        {"frequency 0\n1 2.5\n", "line 2: '2.5' is not"},
        {"frequency 0\n32768\n", "line 2: 32768 is outside"},
        {"frequency 0\n-32769\n", "line 2: -32769 is outside"},
        {"frequency 20\n1\n", "line 1: 20 is outside 0..19"},
        {"frequency -1\n1\n", "line 1: -1 is outside"},
        {"frequency\n1\n", "line 1: expected"},
        {"frequency 1 2\n1\n", "line 1: expected"},
        {"frequency 1\n1\nfrequency 1\n2\n", "line 3: frequency 1 is given twice"},
        {"frequency 1\nfrequency 2\n2\n", "line 1: frequency 1 has no rows"},
        {"frequency 1\n3\nfrequency 2\n", "line 3: frequency 2 has no rows"},
    };
    for (const auto& c : cases) {
        try {
            ParseFrameText(c.text);
            ADD_FAILURE() << "accepted: " << c.text;
        } catch (const std::invalid_argument& e) {
            EXPECT_NE(std::string(e.what()).find(c.fault), std::string::npos) << e.what();
        }
    }
}

TEST(FrameFile, ReadsAFileAndNamesItInFaults) {
    const overta::testing::ScopedTestFolder folder("frame-file");
    const std::string path = folder.File("panel.frames");
    {
        std::ofstream out(path);
        out << "frequency 1\n4 5\n";
    }
    EXPECT_EQ(ReadFrameFile(path), (FrameSet{{1, {{4, 5}}}}));
    {
        std::ofstream out(path);
        out << "frequency 1\n4 five\n";
    }
    try {
        ReadFrameFile(path);
        ADD_FAILURE() << "malformed file accepted";
    } catch (const std::invalid_argument& e) {
        // In a file, a fault carries the path before the frame-file line number.
        EXPECT_NE(std::string(e.what()).find(path + ": frame file line 2"), std::string::npos) << e.what();
    }
    // Once the file is gone, reading it throws std::runtime_error instead of a parse fault.
    std::remove(path.c_str());
    EXPECT_THROW(ReadFrameFile(path), std::runtime_error);
}

}  // namespace
}  // namespace overta::sim
