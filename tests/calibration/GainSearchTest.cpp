#include "updater/calibration/GainSearch.h"

#include <gtest/gtest.h>

#include <vector>

namespace overta::calibration {
namespace {

// A chip whose reading falls as the code rises, as the simulated front end's:
// 2400000 / (code + 128).
std::int16_t Falling(std::uint8_t gain) { return static_cast<std::int16_t>(2400000 / (gain + 128)); }

TEST(GainSearchTest, StopAndPassRulesWithTheDefaultTolerances) {
    // With target 9200: stop within 9200 / 200 = 46, pass below 9200 / 40 = 230.
    struct Case {
        const char* what;
        GainReading reading;
        GainSearchResult expected;
        std::vector<int> codes;  // the codes read, in order
    };
    const Case cases[] = {
        {"a falling chip converges", Falling, {132, 9230, 30, true, 6}, {128, 192, 160, 144, 136, 132}},
        {"46 away stops at once", [](std::uint8_t) { return std::int16_t{9246}; }, {128, 9246, 46, true, 1}, {128}},
        {"47 away never stops: the code climbs to 255",
         [](std::uint8_t) { return std::int16_t{9247}; }, {128, 9247, 47, true, 8},
         {128, 192, 224, 240, 248, 252, 254, 255}},
        {"229 below passes; code 0 is never read",
         [](std::uint8_t) { return std::int16_t{9200 - 229}; }, {128, 9200 - 229, 229, true, 8},
         {128, 64, 32, 16, 8, 4, 2, 1}},
        {"230 away fails", [](std::uint8_t) { return std::int16_t{9430}; }, {128, 9430, 230, false, 8}, {}},
        {"nothing read (0) fails at its first code",
         [](std::uint8_t) { return std::int16_t{0}; }, {128, 0, 9200, false, 8}, {}},
        {"never closer than 9999: best stays code 0",
         [](std::uint8_t) { return std::int16_t{-1000}; }, {0, 0, 9999, false, 8}, {}},
        {"the best of several is kept",
         [](std::uint8_t g) { return std::int16_t(g == 192 ? 9100 : g < 192 ? 9700 : 8000); },
         {192, 9100, 100, true, 8}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<int> codes;
        const GainSearchResult result = RunGainSearch(9200, 200, 40, [&](std::uint8_t gain) {
            codes.push_back(gain);
            return c.reading(gain);
        });
        EXPECT_EQ(result, c.expected);
        if (!c.codes.empty()) {
            EXPECT_EQ(codes, c.codes);
        }
    }
}

TEST(GainSearchTest, TheTolerancesScaleTheLimits) {
    // 500/40: stop within 18; a reading 30 away (code 132) goes on.
    const GainSearchResult tight = RunGainSearch(9200, 500, 40, Falling);
    EXPECT_EQ(tight.bestGain, 133);
    EXPECT_EQ(tight.smallestDifference, 9200 - Falling(133));
    EXPECT_GT(tight.readings, 6);
    // 40/40: stop within 230, so the first reading (175 away) ends it.
    const GainSearchResult loose = RunGainSearch(9200, 40, 40, Falling);
    EXPECT_EQ(loose.readings, 1);
    EXPECT_TRUE(loose.passed);
}

TEST(GainSearchTest, AReadingOnTheTargetEndsTheSearchForAnyTarget) {
    // A negative target never meets the stop rule; a reading equal to it must
    // still end the search rather than stand on one code for ever.
    int readings = 0;
    const GainSearchResult result = RunGainSearch(-100, 200, 40, [&](std::uint8_t) {
        ++readings;
        return std::int16_t{-100};
    });
    EXPECT_EQ(readings, 1);
    EXPECT_EQ(result.smallestDifference, 0);
    EXPECT_FALSE(result.passed) << "nothing is below -100 / 40";
}

}  // namespace
}  // namespace overta::calibration
