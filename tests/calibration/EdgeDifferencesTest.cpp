/*
 * These tests check EdgeDifferences, which turns one record's frame of raw rows into four edge
 * values, and EdgeDifferenceSums, which adds such values over records and averages them. EdgeFrame
 * builds frames in which only rows 0, 1, 5 and 6 carry edges. The cases then trace the differences
 * by hand, apply arithmetic shifts before subtracting, reject channel counts below two or above
 * the row capacity, and saturate averages to the 16-bit range.
 */
#include "updater/calibration/EdgeDifferences.h"

#include <gtest/gtest.h>

namespace overta::calibration {
namespace {

using Frame = std::array<RawRow, kFrequencySubSteps>;

// Rows 0, 1, 5 and 6 with their first two and last two of `channels` set.
Frame EdgeFrame(std::size_t channels, std::array<std::array<std::int16_t, 4>, 4> edges) {
    // Value-initialised, so rows other than 0, 1, 5 and 6 stay zero.
    Frame frame{};
    const std::size_t rows[] = {0, 1, 5, 6};
    for (std::size_t r = 0; r < 4; ++r) {
        RawRow& row = frame[rows[r]];
        // Interior channels all read 5000, so only the two channels at each end of a row take
        // part.
        row.fill(5000);
        row[0] = edges[r][0];
        row[1] = edges[r][1];
        // With channels of 2 these are the same slots as row[0] and row[1], so the two-channel
        // test gives matching pairs.
        row[channels - 2] = edges[r][2];
        row[channels - 1] = edges[r][3];
    }
    return frame;
}

TEST(EdgeDifferencesTest, FourEdgesOfOneRecord) {
    // Row 0 edges rise by 80 and 60, row 1 by 40 and 20; rows 5 and 6 likewise.
    const Frame frame = EdgeFrame(40, {{{1000, 1080, 2000, 2060},
                                        {1000, 1040, 2000, 2020},
                                        {-500, -300, 7, 3},
                                        {-500, -400, 0, 0}}});
    // The last two values come from rows 5 and 6: (-300 + 500) - (-400 + 500) = 100, and (3 - 7) -
    // (0 - 0) = -4.
    EXPECT_EQ(EdgeDifferences(frame, 40, 0), (EdgeValues{40, 40, 100, -4}));
    // Shift 2: each difference is shifted first, arithmetically.
    // 80>>2 - 40>>2 = 10; 60>>2 - 20>>2 = 10; 200>>2 - 100>>2 = 25; (-4)>>2 - 0 = -1.
    EXPECT_EQ(EdgeDifferences(frame, 40, 2), (EdgeValues{10, 10, 25, -1}));
}

TEST(EdgeDifferencesTest, TwoChannelsAreEnoughFewerAreNot) {
    const Frame frame = EdgeFrame(2, {{{10, 30, 10, 30}, {10, 20, 10, 20}, {0, 0, 0, 0}, {0, 0, 0, 0}}});
    EXPECT_EQ(EdgeDifferences(frame, 2, 0), (EdgeValues{10, 10, 0, 0}));
    // Fewer than two channels leave no edge pair, and more than kRawRowCapacity exceed the row, so
    // each gives an empty result.
    EXPECT_FALSE(EdgeDifferences(frame, 1, 0));
    EXPECT_FALSE(EdgeDifferences(frame, 0, 0));
    EXPECT_FALSE(EdgeDifferences(frame, kRawRowCapacity + 1, 0));
}

TEST(EdgeDifferencesTest, WideShiftsAndExtremeReadings) {
    const Frame frame = EdgeFrame(10, {{{32767, -32768, 0, 0}, {-32768, 32767, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}}});
    // Row 0 falls by 65535 and row 1 rises by 65535, so the result -131070 needs more than 16
    // bits.
    EXPECT_EQ(EdgeDifferences(frame, 10, 0)->at(0), -65535 - 65535);
    // Past the width of the value, a negative difference still shifts to -1 and a positive one to
    // 0.
    for (const std::uint8_t shift : {31, 32, 200, 255})
        EXPECT_EQ(EdgeDifferences(frame, 10, shift)->at(0), -1 - 0) << "shift " << int{shift};
}

TEST(EdgeDifferenceSumsTest, AveragesOverTheRecords) {
    EdgeDifferenceSums sums;
    EXPECT_FALSE(sums.Averages()) << "no records: nothing to divide by";
    sums.Add({10, -10, 7, 100000});
    sums.Add({11, -11, 0, 100000});
    sums.Add({10, -10, 0, 100000});
    EXPECT_EQ(sums.Records(), 3u);
    // 31/3, -31/3 toward zero, 7/3, and 100000 saturated to the s16 range.
    EXPECT_EQ(*sums.Averages(), (std::array<std::int16_t, 4>{10, -10, 2, 32767}));

    // Saturation works at the bottom too: -40000 becomes -32768.
    EdgeDifferenceSums low;
    low.Add({-40000, 0, 0, 0});
    EXPECT_EQ(low.Averages()->at(0), -32768);
}

}  // namespace
}  // namespace overta::calibration
