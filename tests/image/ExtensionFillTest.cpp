#include <gtest/gtest.h>

#include <vector>

#include "updater/image/ExtensionFill.h"

namespace overta::image {
namespace {

// The table (0..3) each successive good record goes to, -1 for none.
std::vector<int> Placements(std::array<std::uint16_t, 4> counts, int records) {
    ExtensionFill fill(counts);
    std::vector<int> where;
    for (int i = 0; i < records; ++i) {
        int table = -1;
        int stored = fill.Place([&](std::size_t t, std::size_t slot) {
            table = static_cast<int>(t);
            EXPECT_LT(slot, counts[t]);
        });
        EXPECT_LE(stored, 1);
        where.push_back(table);
    }
    return where;
}

TEST(ExtensionFill, FillsTablesOneTwoThreeFourEachWithItsCount) {
    struct Case {
        std::array<std::uint16_t, 4> counts;
        int records;
        std::vector<int> expected;
    };
    const Case cases[] = {
        {{2, 1, 1, 1}, 5, {0, 0, 1, 2, 3}},
        {{0, 2, 0, 0}, 2, {1, 1}},
        {{1, 0, 2, 0}, 3, {0, 2, 2}},
        {{1, 0, 0, 1}, 2, {0, 3}},
        {{1, 1, 0, 0}, 4, {0, 1, -1, -1}},  // leftovers are dropped
        {{0, 0, 0, 0}, 2, {-1, -1}},
        // Mark 2 is only set after a record: with tables 1 and 2 empty the
        // first good record goes nowhere.
        {{0, 0, 3, 0}, 4, {-1, 2, 2, 2}},
        {{0, 0, 0, 2}, 3, {-1, 3, 3}},
        {{0, 0, 1, 1}, 3, {-1, 2, 3}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Placements(c.counts, c.records), c.expected)
            << c.counts[0] << "," << c.counts[1] << "," << c.counts[2] << "," << c.counts[3];
    }
}

TEST(ExtensionFill, CountsWhatEachTableHolds) {
    ExtensionFill fill(std::array<std::uint16_t, 4>{0, 0, 3, 0});
    for (int i = 0; i < 3; ++i) fill.Place([](std::size_t, std::size_t) {});
    EXPECT_EQ(fill.Filled(2), 2);  // one short: the first record went nowhere
    EXPECT_EQ(fill.Filled(0) + fill.Filled(1) + fill.Filled(3), 0);
}

}  // namespace
}  // namespace overta::image
