// The customer name table: 179 names, index 0..178. Entries 0 and 1 are the
// maker's own name, every other entry one customer.
//
// A firmware image header names its customer by index into this table, and
// the banner lookup finds which customer, if any, this build is made for.
// No name is contained in another, so a lookup by substring finds exactly
// the name it was given.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

namespace overta {

inline constexpr std::size_t kCustomerCount = 179;
inline constexpr std::string_view kMakerName = "KORU";
// The text the banner lookup searches; the trailing blank belongs to it.
inline constexpr std::string_view kBannerText = "oVertaUpdate v2.3.2.7 For ";

const std::array<std::string_view, kCustomerCount>& CustomerNames();

// The name at `index`, or an empty view when the index is outside 0..178
// (an image header may carry any 16-bit value).
std::string_view CustomerName(int index);

// Index 0..178 of the first non-empty name that occurs in `banner`
// (case-sensitive substring), or -1 when none does.
int FindBannerCustomer(std::string_view banner = kBannerText);

}  // namespace overta
