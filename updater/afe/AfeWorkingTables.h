// AfeWorkingTables: the per-chip and per-frequency settings calibration works
// with, derived from the AFE parameter block. They live only in the tool;
// the chips see them through register writes.
//
//   table               entries      source
//   gainCodes           4            block gain codes (per Rx chip)
//   clockCodes          20           record byte 0
//   waveformCodes       20           record byte 2, | 0x80 with block flags bit 4
//   differenceShifts    20           record byte 3
//   controlA/B, window  20 × 7       sub-step bytes 0, 1, 2
//   compensatedGains    20 × 7 × 4   sub-step byte 3 by CompensateChipGain
//   rawFrame            7 rows       filled by the scan measurement
//   edgeDifferences     4            filled by the edge-difference measure
//
// A raw row has room for 256 channels, the most an 8-bit channel total can
// name, so no channel total read from a block can overrun it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "parameters/AfeParameterBlock.h"

namespace overta {

inline constexpr std::size_t kRawRowCapacity = 256;

using RawRow = std::array<std::int16_t, kRawRowCapacity>;
using ChipBytes = std::array<std::uint8_t, kAfeMaxRxChips>;

struct AfeWorkingTables {
    ChipBytes gainCodes{};
    std::array<std::uint8_t, kAfeMaxFrequencies> clockCodes{};
    std::array<std::uint8_t, kAfeMaxFrequencies> waveformCodes{};
    std::array<std::uint8_t, kAfeMaxFrequencies> differenceShifts{};
    std::array<std::array<std::uint8_t, kFrequencySubSteps>, kAfeMaxFrequencies> controlA{};
    std::array<std::array<std::uint8_t, kFrequencySubSteps>, kAfeMaxFrequencies> controlB{};
    std::array<std::array<std::uint8_t, kFrequencySubSteps>, kAfeMaxFrequencies> window{};
    std::array<std::array<ChipBytes, kFrequencySubSteps>, kAfeMaxFrequencies> compensatedGains{};
    std::array<RawRow, kFrequencySubSteps> rawFrame{};
    std::array<std::int16_t, kAfeEdgeReferenceCount> edgeDifferences{};
};

// The multiplier the update tool stores in every record it derives tables
// from: the scan measurement always runs with k = 3.
inline constexpr std::uint8_t kWorkingRecordMultiplier = 3;
inline constexpr std::uint8_t kWaveformCodeFlag = 0x80;

// Derives the tables from `block`. keepGains false also reloads the chip gain
// codes from the block. Sets byte 1 of every frequency record in the block to
// 3 (written back by the next block write). Raw rows and edge differences are
// left as they are.
void LoadAfeWorkingTables(AfeParameterBlock& block, AfeWorkingTables& tables, bool keepGains);

// One compensated gain byte per Rx chip from the base nibble a: with
// r = level[c] / reference level, t = a·r + 16.2·(1 − r), rounded (a fraction
// above one half rounds up), clamped to 0..15, in the high nibble.
// A reference level of 0 means no reference was ever captured: r is taken as
// 1, so every chip gets the base nibble unchanged (clamped).
void CompensateChipGain(const AfeParameterBlock& block, std::span<std::uint8_t, kAfeMaxRxChips> out,
                        std::uint8_t baseNibble);

// Channels over all Rx chips: the sum of last − first + 1, in 8-bit
// arithmetic as the controller counts them.
std::uint8_t RxChannelTotal(const AfeParameterBlock& block);

}  // namespace overta
