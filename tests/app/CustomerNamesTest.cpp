/*
 * Checks the customer-name table and its lookups. It pins the table size and the two leading
 * entries, and requires every other name to be non-empty and to appear inside no other entry.
 * Index lookups return an empty name outside 0..178, and a banner search returns the smallest
 * index of any name it contains, or -1.
 */
#include "updater/app/CustomerNames.h"

#include <gtest/gtest.h>

#include <string>

namespace overta {
namespace {

TEST(CustomerNamesTest, MakerFirstThenOneNamePerCustomer) {
    const auto& names = CustomerNames();
    ASSERT_EQ(names.size(), 179u);
    EXPECT_EQ(names[0], "KORU");
    EXPECT_EQ(names[1], "KORU");
    // Entries 0 and 1 hold the same name, so the containment check starts at 2; starting at 0
    // would find each of them inside the other.
    for (std::size_t i = 2; i < names.size(); ++i) {
        EXPECT_FALSE(names[i].empty()) << i;
        // No name inside another: a substring lookup finds exactly its own.
        for (std::size_t j = 0; j < names.size(); ++j) {
            if (j != i) {
                EXPECT_EQ(names[j].find(names[i]), std::string_view::npos) << i << " in " << j;
            }
        }
    }
}

TEST(CustomerNamesTest, NameByIndexOnlyInsideTheTable) {
    EXPECT_EQ(CustomerName(0), "KORU");
    EXPECT_EQ(CustomerName(178), CustomerNames()[178]);
    EXPECT_FALSE(CustomerName(178).empty());
    EXPECT_TRUE(CustomerName(179).empty());
    EXPECT_TRUE(CustomerName(-1).empty());
    EXPECT_TRUE(CustomerName(0xFFFF).empty());
}

TEST(CustomerNamesTest, BannerLookup) {
    const auto& names = CustomerNames();
    // Without a banner, and likewise for an empty banner or one that names nobody, the lookup
    // returns -1.
    EXPECT_EQ(FindBannerCustomer(), -1);
    EXPECT_EQ(FindBannerCustomer("oVertaUpdate v2.3.2.7 For "), -1);
    EXPECT_EQ(FindBannerCustomer("oVertaUpdate v2.3.2.7 For KORU"), 0);
    EXPECT_EQ(FindBannerCustomer(""), -1);
    // Several names: the smallest index wins, whatever their order in the text.
    const std::string banner =
        "oVertaUpdate v2.3.2.7 For " + std::string(names[150]) + "/" + std::string(names[20]) +
        "/" + std::string(names[178]);
    EXPECT_EQ(FindBannerCustomer(banner), 20);
    EXPECT_EQ(FindBannerCustomer(std::string("For ") + std::string(names[178])), 178);
    // Case-sensitive.
    std::string lower(names[20]);
    // Adds 'a' - 'A' to every character, which turns upper-case letters into lower case; the
    // lookup must then fail, since matching does not fold case.
    for (char& c : lower) c = static_cast<char>(c - 'A' + 'a');
    EXPECT_EQ(FindBannerCustomer("For " + lower), -1);
}

}  // namespace
}  // namespace overta
