// The panel geometry the uniformity tool takes from the AFE parameter block:
// how many Tx and Rx chips there are, their channel ranges and the channel
// totals T and R (sums of last - first + 1). A block describes a usable
// geometry when it names at most 3 Tx and 4 Rx chips and every range has
// first <= last <= 43.
#pragma once

#include <optional>

#include "parameters/AfeParameterBlock.h"

namespace overta::suite {

inline constexpr std::uint8_t kLastChannel = 43;

struct FwGeometry {
    int txChips = 0;
    int rxChips = 0;
    std::array<ChannelRange, kAfeMaxTxChips> txRanges{};
    std::array<ChannelRange, kAfeMaxRxChips> rxRanges{};
    int txTotal = 0;
    int rxTotal = 0;
};

std::optional<FwGeometry> GeometryOf(const AfeParameterBlock& block);

}  // namespace overta::suite
