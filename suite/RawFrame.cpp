/*
 * Turns row readings into frame values by differencing neighbouring columns or rows, in place.
 */
#include "suite/RawFrame.h"

namespace overta::suite {

void DifferenceColumns(std::span<const std::int16_t> rowBuffer, RawFrame& frame) {
    const std::size_t R = static_cast<std::size_t>(frame.rx);
    if (rowBuffer.size() < static_cast<std::size_t>(frame.tx + kRowBufferHeaderRows) * R) return;
    for (int c = 0; c + 1 < frame.rx; ++c) {
        for (int t = 0; t < frame.tx; ++t) {
            const std::size_t at = static_cast<std::size_t>(t + kRowBufferHeaderRows) * R + static_cast<std::size_t>(c);
            const int difference = rowBuffer[at] - rowBuffer[at + 1];
            // Each value is the left column minus its right neighbour, shifted right by 3: 100 and
            // 36 give 64, stored as 8. The last column is never written.
            frame.At(t, c) = static_cast<std::int16_t>(difference >> 3);
        }
    }
}

void DifferenceRows(RawFrame& frame) {
    for (int t = 0; t + 1 < frame.tx; ++t)
        for (int c = 0; c < frame.rx; ++c)
            frame.At(t, c) = static_cast<std::int16_t>(frame.At(t + 1, c) - frame.At(t, c));
}

}  // namespace overta::suite
