/*
 * Fills the tool-side working tables from a parameter block. It copies the per-frequency and
 * per-sub-step bytes, and derives one compensated gain per chip from each sub-step's base nibble.
 * Loading writes into the block's frequency records as well, so it must be given a block the
 * caller expects to change.
 */
#include "updater/afe/AfeWorkingTables.h"

#include <algorithm>

namespace overta {

namespace {
constexpr double kGainPivot = 16.2;
constexpr int kMaxNibble = 15;
constexpr int kNibbleShift = 4;
}  // namespace

void LoadAfeWorkingTables(AfeParameterBlock& block, AfeWorkingTables& tables, bool keepGains) {
    if (!keepGains) {
        for (std::size_t c = 0; c < block.RxChips(); ++c) tables.gainCodes[c] = block.gainCodes[c];
    }
    for (std::size_t f = 0; f < block.Frequencies(); ++f) {
        FrequencyRecord& record = block.records[f];
        record.multiplier = kWorkingRecordMultiplier;
        tables.waveformCodes[f] = static_cast<std::uint8_t>(
            record.waveformCode | ((block.flags & kAfeFlagWaveformBit7) ? kWaveformCodeFlag : 0));
        tables.clockCodes[f] = record.clockCode;
        tables.differenceShifts[f] = record.differenceShift;
        for (std::size_t j = 0; j < kFrequencySubSteps; ++j) {
            const FrequencySubStep& sub = record.subSteps[j];
            tables.controlA[f][j] = sub.controlA;
            tables.controlB[f][j] = sub.controlB;
            tables.window[f][j] = sub.window;
            // Each call fills only the first RxChips() entries of this sub-step's gain row. The
            // remaining chip entries keep whatever they held before.
            CompensateChipGain(block, tables.compensatedGains[f][j], sub.baseGain);
        }
    }
}

void CompensateChipGain(const AfeParameterBlock& block, std::span<std::uint8_t, kAfeMaxRxChips> out,
                        std::uint8_t baseNibble) {
    const double a = baseNibble;
    for (std::size_t c = 0; c < block.RxChips(); ++c) {
        const double r = block.referenceLevel == 0
                             ? 1.0
                             : static_cast<double>(block.rxLevels[c]) / static_cast<double>(block.referenceLevel);
        // Example: a = 8, level 50 and reference 100 give r = 0.5 and t = 4 + 8.1 = 12.1, stored
        // as 0xC0. A chip level of 0 gives t = 16.2, which is clamped to 15 and stored as 0xF0.
        const double t = a * r + kGainPivot * (1.0 - r);
        // |t| stays far below INT_MAX: s16 levels and an 8-bit base nibble.
        int v = static_cast<int>(t);
        // The cast truncates toward zero, so a negative t such as −12.2 becomes −12 and then
        // clamps to 0. A fraction of exactly 0.5 is not rounded up.
        if (t - v > 0.5) ++v;
        v = std::clamp(v, 0, kMaxNibble);
        out[c] = static_cast<std::uint8_t>(v << kNibbleShift);
    }
}

std::uint8_t RxChannelTotal(const AfeParameterBlock& block) {
    std::uint8_t total = 0;
    for (std::size_t c = 0; c < block.RxChips(); ++c) {
        const ChannelRange range = block.rxRanges[c];
        // The sum is computed in int and narrowed at each step, so it wraps modulo 256. A
        // backwards range such as 5..3 adds −1.
        total = static_cast<std::uint8_t>(total + range.last - range.first + 1);
    }
    return total;
}

}  // namespace overta
