/*
 * Turns an AFE parameter block into a panel geometry by copying each chip's channel range and
 * summing the channel counts.
 */
#include "suite/FwGeometry.h"

namespace overta::suite {

std::optional<FwGeometry> GeometryOf(const AfeParameterBlock& block) {
    // Chip counts beyond the array sizes are refused before any range is read, so the loops stay
    // inside the arrays.
    if (block.txChipCount > kAfeMaxTxChips || block.rxChipCount > kAfeMaxRxChips) return std::nullopt;
    FwGeometry g;
    g.txChips = block.txChipCount;
    g.rxChips = block.rxChipCount;
    bool valid = true;
    for (int i = 0; i < g.txChips; ++i) {
        const ChannelRange range = block.txRanges[static_cast<std::size_t>(i)];
        g.txRanges[static_cast<std::size_t>(i)] = range;
        g.txTotal += range.last - range.first + 1;
        if (range.last > kLastChannel || range.first > range.last) valid = false;
    }
    for (int i = 0; i < g.rxChips; ++i) {
        const ChannelRange range = block.rxRanges[static_cast<std::size_t>(i)];
        g.rxRanges[static_cast<std::size_t>(i)] = range;
        g.rxTotal += range.last - range.first + 1;
        if (range.last > kLastChannel || range.first > range.last) valid = false;
    }
    // One bad range anywhere discards the whole geometry, even though its totals were already
    // summed.
    if (!valid) return std::nullopt;
    return g;
}

}  // namespace overta::suite
