// The report handlers: raw-data and row reports turned into frames, and
// every report that would reach outside what it describes left aside.
#include <gtest/gtest.h>

#include <array>
#include <initializer_list>

#include "suite/FrameCollector.h"

namespace overta::suite {
namespace {

using Report = std::array<std::uint8_t, 64>;

// The report has byte 1 as the length (3 plus the payload size), bytes 2 and 3 as fixed bytes,
// byte 4 as the kind, and the payload from byte 5. Byte 0 stays zero.
Report Raw(std::uint8_t length, std::uint8_t kind, std::initializer_list<int> from5) {
    Report r{};
    r[1] = length;
    r[2] = 0x3F;
    r[3] = 0x53;
    r[4] = kind;
    std::size_t at = 5;
    for (int b : from5) r[at++] = static_cast<std::uint8_t>(b);
    return r;
}

// This kind with no payload finishes the frame in progress.
Report EndOfFrame() { return Raw(3, 0x82, {}); }

// The length is 3 plus two bytes per sample, and each sample is written little-endian. For
// example, three samples give a length of 9.
Report Row(int y, int x, std::initializer_list<int> samples) {
    Report r{};
    r[1] = static_cast<std::uint8_t>(3 + 2 * samples.size());
    r[2] = 0x4A;
    r[3] = static_cast<std::uint8_t>(y);
    r[4] = static_cast<std::uint8_t>(x);
    std::size_t at = 5;
    for (int s : samples) {
        r[at++] = static_cast<std::uint8_t>(s & 0xFF);
        r[at++] = static_cast<std::uint8_t>((s >> 8) & 0xFF);
    }
    return r;
}

// Row reports and raw reports go to separate handlers of the same collector.
void Feed(FrameCollector& c, const Report& r, bool row = false) {
    if (row) c.OnRowDataReport(r.data(), r.size());
    else c.OnRawDataReport(r.data(), r.size());
}

// The collector here is 2 Tx by 3 Rx, with 8-bit samples. The cell (Tx, Rx) lands at index Tx * 3
// + Rx.
TEST(FrameCollector, RawSingleValuesAndRunsFillTheFrame) {
    FrameCollector c(2, 3, false);
    c.StartFrequency(1, false);
    // A single value is Tx, Rx, then one byte read as signed. 0xF6 becomes -10 at index 1 * 3 + 2
    // = 5.
    Feed(c, Raw(6, 2, {1, 2, 0xF6}));             // (1, 2) = -10
    // A run starts with 0xFF, then Tx and Rx, then consecutive values along the row: 0x7F at (0,
    // 1) and 0x80, read as -128, at (0, 2).
    Feed(c, Raw(8, 2, {0xFF, 0, 1, 0x7F, 0x80}));  // (0, 1) = 127, (0, 2) = -128
    // Values are held back until the end of frame arrives.
    EXPECT_FALSE(c.DataArrived());
    Feed(c, EndOfFrame());
    EXPECT_TRUE(c.DataArrived());
    EXPECT_EQ(c.FramesReceived(), 1);
    const auto frames = c.TakeFrames();
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].frequencyIndex, 1);
    EXPECT_EQ(frames[0].values, (std::vector<std::int16_t>{0, 127, -128, 0, 0, -10}));
    // TakeFrames hands over the collected frames and leaves none behind.
    EXPECT_TRUE(c.TakeFrames().empty());
}

TEST(FrameCollector, WideRunsAreLittleEndian16Bit) {
    FrameCollector c(1, 3, true);
    // The length is 3 plus 7 payload bytes. The byte pairs 0x34, 0x12 give 0x1234 and 0xFE, 0xFF
    // give -2.
    Feed(c, Raw(10, 2, {0xFF, 0, 1, 0x34, 0x12, 0xFE, 0xFF}));
    Feed(c, EndOfFrame());
    const auto frames = c.TakeFrames();
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].values, (std::vector<std::int16_t>{0, 0x1234, -2}));
}

TEST(FrameCollector, RawReportsOutsideTheFrameOrTheirBytesAreIgnored) {
    struct Case {
        const char* name;
        Report report;
        std::size_t length;
    };
    // Each report stays within the 64 bytes but points outside the 2 by 3 frame, or needs bytes
    // beyond the given length. For example, a single value at byte 5 needs 8 bytes and is given
    // only 7.
    const Case cases[] = {
        {"single Tx beyond T", Raw(6, 2, {2, 0, 5}), 64},
        {"single Rx beyond R", Raw(6, 2, {0, 3, 5}), 64},
        {"run Tx beyond T", Raw(7, 2, {0xFF, 2, 0, 5}), 64},
        {"run overflows the row", Raw(9, 2, {0xFF, 0, 1, 5, 5, 5}), 64},
        {"run starts beyond R", Raw(7, 2, {0xFF, 0, 3, 5}), 64},
        {"run shorter than its header", Raw(5, 2, {0xFF, 0, 0}), 64},
        {"run longer than the report", Raw(60, 2, {0xFF, 0, 0}), 64},
        {"run past the bytes given", Raw(8, 2, {0xFF, 0, 0, 5, 5}), 9},
        {"single past the bytes given", Raw(6, 2, {0, 0, 5}), 7},
        {"other kind", Raw(6, 3, {0, 0, 5}), 64},
    };
    for (const auto& k : cases) {
        FrameCollector c(2, 3, false);
        c.OnRawDataReport(k.report.data(), k.length);
        Feed(c, EndOfFrame());
        // Ignored whole: no frame was even started, so the end of frame has
        // nothing to finish.
        EXPECT_FALSE(c.DataArrived()) << k.name;
        EXPECT_TRUE(c.TakeFrames().empty()) << k.name;
    }
}

TEST(FrameCollector, EndOfFrameWithoutAFrameIsIgnored) {
    FrameCollector c(1, 1, false);
    Feed(c, EndOfFrame());
    // Kind 0x81 with no frame started is dropped as well.
    Feed(c, Raw(3, 0x81, {}));
    EXPECT_FALSE(c.DataArrived());
    EXPECT_EQ(c.FramesReceived(), 0);
    EXPECT_TRUE(c.TakeFrames().empty());
}

// With T = 2 rows, rows 0 and 1 act as headers and data starts at row 2, column 0. The frame
// completes once row T + 1 reaches column R.
TEST(FrameCollector, RowFrameCompletesAtTheLastRowAndTakesColumnDifferences) {
    FrameCollector c(2, 3, false);
    Feed(c, Row(0, 0, {1, 1, 1}), true);  // before any frequency: no buffer
    c.StartFrequency(4, true);
    // A row that does not begin at row 2, column 0 is dropped until a frame start arrives.
    Feed(c, Row(2, 1, {9, 9}), true);      // mid-frame: waits for a frame start
    Feed(c, Row(0, 0, {7, 7, 7}), true);   // header rows are not used
    Feed(c, Row(1, 0, {7, 7, 7}), true);
    Feed(c, Row(2, 0, {100, 60, 69}), true);
    Feed(c, Row(3, 0, {-100}), true);
    EXPECT_FALSE(c.DataArrived());
    Feed(c, Row(3, 1, {-37, -40}), true);  // row T + 1 ending at column R
    EXPECT_TRUE(c.DataArrived());
    Feed(c, Row(2, 0, {0, 0, 0}), true);   // after completion: ignored
    const auto frames = c.TakeFrames();
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].frequencyIndex, 4);
    // (100-60)>>3 = 5, (60-69)>>3 = -2 (arithmetic), column R-1 stays 0;
    // (-100+37)>>3 = -8, (-37+40)>>3 = 0.
    EXPECT_EQ(frames[0].values, (std::vector<std::int16_t>{5, -2, 0, -8, 0, 0}));
}

TEST(FrameCollector, RowReportsOutsideTheBufferAreIgnored) {
    struct Case {
        const char* name;
        Report report;
        std::size_t length;
    };
    // Each report is altered in one byte, so only that byte can account for its refusal.
    Report longer = Row(3, 0, {1, 2, 3});
    longer[1] = 100;  // claims more samples than the report holds
    Report negative = Row(0, 0, {1});
    negative[3] = 0xFF;
    Report negativeX = Row(3, 0, {1, 2, 3});
    negativeX[4] = 0xFE;
    Report shortLength = Row(3, 0, {1, 2, 3});
    shortLength[1] = 3;
    Report wrongCode = Row(3, 0, {1, 2, 3});
    wrongCode[2] = 0x4B;
    // In the overflow case, column 1 plus three samples runs past R = 3. In the "past the bytes
    // given" case, three samples need 11 bytes but only 10 are given.
    const Case cases[] = {
        {"row beyond T + 1", Row(4, 0, {1, 2, 3}), 64},
        {"run overflows the row", Row(3, 1, {1, 2, 3}), 64},
        {"column beyond R", Row(3, 3, {1}), 64},
        {"samples past the report", longer, 64},
        {"samples past the bytes given", Row(3, 0, {1, 2, 3}), 10},
        {"negative row", negative, 64},
        {"negative column", negativeX, 64},
        {"no samples", shortLength, 64},
        {"other code", wrongCode, 64},
    };
    for (const auto& k : cases) {
        FrameCollector c(2, 3, false);
        c.StartFrequency(0, true);
        // A frame is started first, so the report under test is the only thing that could complete
        // it.
        Feed(c, Row(0, 0, {0, 0, 0}), true);
        c.OnRowDataReport(k.report.data(), k.length);
        EXPECT_FALSE(c.DataArrived()) << k.name;
        EXPECT_TRUE(c.TakeFrames().empty()) << k.name;
    }
}

TEST(FrameCollector, RowReportsAfterAcquisitionAreIgnored) {
    FrameCollector c(1, 1, false);
    c.StartFrequency(0, true);
    // After EndAcquisition, even a row that would start a frame is dropped.
    c.EndAcquisition();
    Feed(c, Row(0, 0, {1}), true);
    Feed(c, Row(2, 0, {1}), true);
    EXPECT_FALSE(c.DataArrived());
}

// Starting a new frequency clears only DataArrived; the first frequency's frame is still returned
// by TakeFrames.
TEST(FrameCollector, StartingAFrequencyClearsTheArrivedFlagOnly) {
    FrameCollector c(1, 1, false);
    c.StartFrequency(0, false);
    Feed(c, Raw(6, 2, {0, 0, 1}));
    Feed(c, EndOfFrame());
    c.StartFrequency(1, false);
    EXPECT_FALSE(c.DataArrived());
    Feed(c, Raw(6, 2, {0, 0, 2}));
    Feed(c, EndOfFrame());
    const auto frames = c.TakeFrames();
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames[1].frequencyIndex, 1);
    EXPECT_EQ(frames[1].values[0], 2);
}

// The frame has three rows of two values, and each row becomes the next row minus itself. Row 0
// becomes {4 - 1, -32768 - 32767} and row 1 becomes {10 - 4, 7 + 32768}, with the results wrapping
// to 16 bits.
TEST(DifferenceRows, NextRowMinusThisRowIn16BitsLastRowKept) {
    RawFrame frame(0, 3, 2);
    frame.values = {1, 32767, 4, -32768, 10, 7};
    DifferenceRows(frame);
    // -32768 - 32767 and 7 + 32768 both wrap.
    EXPECT_EQ(frame.values, (std::vector<std::int16_t>{3, 1, 6, -32761, 10, 7}));
}

}  // namespace
}  // namespace overta::suite
