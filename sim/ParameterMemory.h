// The controller side of the parameter memory: what a fresh controller of an
// analog-front-end family holds in its parameter sections and word tables, and
// the check-word rules its firmware keeps them under.
//
// Section 1, the AFE parameter block (2048 bytes, little-endian):
//   0x000 u16 length L (meaningful bytes from offset 0; valid 4..2046)
//   0x002 u16 check word = 0x55 + bytes 4..L-1 (0 when L is out of range)
//   0x005 u8 block version      0x008 u8 flags
//   0x00F u8 Rx chips (<= 4)    0x010 u8 Tx chips (<= 3)   0x011 u8 frequency records F (<= 20)
//   0x016 3 x (first, last) Tx channel ranges    0x01C 4 x (first, last) Rx channel ranges
//   0x024 7 x u8 scan selector per sub-step      0x02C s16 reference level
//   0x02E 4 x s16 Rx chip levels   0x03D u8 excitation amplitude   0x052 4 x s16 edge references
//   0x192 4 x u8 Rx chip gain codes              0x1AB + 81 f  frequency record f
//   Frequency record: [0] clock code, [1] multiplier (3), [2] sample count,
//   [3] difference shift, [8 + 4 j] sub-step j: control A, control B, window, base gain nibble.
// Section 0 (512 bytes): 0x000 u16 length (valid 4..510), 0x002 u16 check word =
//   0x55 + the 252 u16 words at 8..511 (0 when the length is out of range),
//   0x008 u16 feature flags (bit 2: calibration 4; bit 9: CRC correction).
// Section 2 (6144 bytes): the uniformity table; erased (0xFF) when fresh.
// Word tables: 256 words; the parameter table's check word (index 255) is
//   0xAA55 + words 64..254, the frequency table's (table 122) 0xAA55 + words 0..254.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "sim/SimProfile.h"

namespace overta::sim {

constexpr std::size_t kSection0Size = 512;
constexpr std::size_t kSection1Size = 2048;
constexpr std::size_t kSection2Size = 6144;

constexpr std::size_t kBlockLengthAt = 0x000;
constexpr std::size_t kBlockCheckAt = 0x002;
constexpr std::size_t kBlockVersionAt = 0x005;
constexpr std::size_t kBlockFlagsAt = 0x008;
constexpr std::size_t kBlockRxChipsAt = 0x00F;
constexpr std::size_t kBlockTxChipsAt = 0x010;
constexpr std::size_t kBlockFrequencyCountAt = 0x011;
constexpr std::size_t kBlockTxRangesAt = 0x016;
constexpr std::size_t kBlockRxRangesAt = 0x01C;
constexpr std::size_t kBlockScanSelectorsAt = 0x024;
constexpr std::size_t kBlockReferenceLevelAt = 0x02C;
constexpr std::size_t kBlockChipLevelsAt = 0x02E;
constexpr std::size_t kBlockAmplitudeAt = 0x03D;
constexpr std::size_t kBlockEdgeReferencesAt = 0x052;
constexpr std::size_t kBlockGainCodesAt = 0x192;
constexpr std::size_t kBlockFrequencyRecordsAt = 0x1AB;
constexpr std::size_t kFrequencyRecordSize = 81;
constexpr std::size_t kRecordClockCodeAt = 0;
constexpr std::size_t kRecordMultiplierAt = 1;
constexpr std::size_t kRecordSampleCountAt = 2;
constexpr std::size_t kRecordShiftAt = 3;
constexpr std::size_t kRecordSubStepsAt = 8;
constexpr std::size_t kSubSteps = 7;
constexpr std::size_t kSection0FlagsAt = 0x008;
constexpr std::uint16_t kFeatureCalibration4 = 0x0004;

constexpr std::uint16_t kTableCheckSeed = 0xAA55;
constexpr std::uint16_t kBlockCheckSeed = 0x55;
constexpr int kCheckWordIndex = 255;
constexpr int kParameterTableFirst = 64;

using WordTable = std::array<std::uint16_t, 256>;

std::uint16_t AfeBlockCheck(std::span<const std::uint8_t> section1);
std::uint16_t Section0Check(std::span<const std::uint8_t> section0);
// 0xAA55 plus words first..254.
std::uint16_t WordTableCheck(const WordTable& table, int first);

std::vector<std::uint8_t> FactorySection0(bool calibration4);
std::vector<std::uint8_t> FactorySection1(const PanelProfile& panel);
std::vector<std::uint8_t> FactorySection2();
// Deterministic factory words with a valid check word at 255.
WordTable FactoryParameterTable(std::uint16_t seed);
WordTable FactoryFrequencyTable(std::uint16_t seed);

}  // namespace overta::sim
