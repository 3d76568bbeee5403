// What the update tool writes into the front-end chips' registers, as bytes:
// the three control blocks, a chip's channel window and the excitation
// waveform. Pure code; AfeRegisterIo.h sends them.
//
// Control blocks (register 0, all chips, byte 0 first):
//   gain search        35 35 14 DF 00 2A 6B 00 80 00 00 8A 8C 30 E0 00
//   level measurement  35 35 94 CF 00 00 41 09 G  00 00 8A 8C 30 60 00
//                      G = the chip's gain code
//   scan measurement   35 75 13 B' 00 40 41 0F 80 00 00 A' W  M  20 00
//                      A' = control A | 0x80, B' = control B | 0xC0,
//                      W = waveform code, M = 3·(W & 0x7F) mod 256
// Bytes 5..8 of a block are the window and gain registers: the gain search
// opens channel 42 at gain 128, the level measurement channel 0 at the chip's
// own gain; the scan measurement's window is then written chip by chip.
//
// Excitation waveform: k = multiplier code & 7 (0 counts as 3), n = sample
// code & 0x7F (at least 12), m = k·n samples, each the amplitude (flat) or
// the integer part of sin(i · 3.1416 / m) × amplitude (a half sine; 3.1416 is
// the constant the controllers were characterised with, not π). The chips
// hold 128 samples: a waveform longer than that is refused, never cut short
// or wrapped, since either would excite the panel with a shape the control
// block does not describe.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "parameters/AfeParameterBlock.h"
#include "updater/afe/AfeRegisterMap.h"

namespace overta {

using AfeControlBlock = std::array<std::uint8_t, kAfeControlBlockSize>;
using AfeChannelWindow = std::array<std::uint8_t, kAfeWindowSize>;

AfeControlBlock GainSearchControlBlock();
AfeControlBlock LevelControlBlock(std::uint8_t gainCode);
AfeControlBlock ScanControlBlock(std::uint8_t controlA, std::uint8_t controlB, std::uint8_t waveformCode);

// The excitation each measurement uses with its control block.
struct ExcitationSetting {
    std::uint8_t multiplierCode = 0;
    std::uint8_t sampleCode = 0;
    std::uint8_t amplitude = 0;
    bool flat = true;

    bool operator==(const ExcitationSetting&) const = default;
};
inline constexpr ExcitationSetting kGainSearchExcitation{0x14, 0x8C, 40, true};
inline constexpr ExcitationSetting kLevelExcitation{0x94, 0x8C, 40, true};
inline constexpr std::uint8_t kScanMultiplierCode = 0x13;
inline constexpr std::uint8_t kMinExcitationSamples = 12;
inline constexpr double kHalfSineSpan = 3.1416;

// The samples of a waveform; nullopt when it needs more than 128.
std::optional<std::vector<std::uint8_t>> ExcitationSamples(const ExcitationSetting& setting);

// The 4 window bytes of a chip with this channel range: first channel
// (| 0x40 with firstFlag), end channel = last + 1 but at most 43 (| 0x40 with
// endFlag), compensatedGain | windowByte, gainCode. nullopt when the first
// channel lies beyond the end.
std::optional<AfeChannelWindow> ChannelWindowBytes(ChannelRange range, bool firstFlag, bool endFlag,
                                                   std::uint8_t windowByte, std::uint8_t compensatedGain,
                                                   std::uint8_t gainCode);

}  // namespace overta
