// AfeParameterBlock: the analog front end's parameter block, 2048 bytes,
// kept by the controller as parameter section 1. Little-endian.
//
//   offset           width        field
//   0x000            u16          length       meaningful length L from offset 0;
//                                              valid when 4 <= L <= 2046
//   0x002            u16          checkWord    see AfeBlockCheckWord
//   0x005            u8           version      block version
//   0x008            u8           flags        kAfeFlag… below
//   0x00F            u8           rxChipCount  at most 4
//   0x010            u8           txChipCount  at most 3
//   0x011            u8           frequencyCount  F, at most 20
//   0x016            3 × (u8,u8)  txRanges     first, last channel per Tx chip
//   0x01C            4 × (u8,u8)  rxRanges     first, last channel per Rx chip
//   0x024            7 × u8       scanSelectors  per measurement sub-step
//   0x02C            s16          referenceLevel
//   0x02E            4 × s16      rxLevels     signal level per Rx chip
//   0x03D            u8           excitationAmplitude
//   0x052            4 × s16      edgeReferences  E0..E3
//   0x192            4 × u8       gainCodes    per Rx chip
//   0x1AB + 81·f     81 bytes     records      FrequencyRecord f = 0..19
//
// Every byte no field names is carried through: the decoded block keeps the
// bytes it came from, and encoding writes the fields over a copy of them.
// All 20 record slots are decoded whatever frequencyCount says (they always
// lie inside the block); the counts are stored as read, and RxChips(),
// TxChips() and Frequencies() give them bounded to the array sizes, which is
// what every loop over chips or records must use.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "parameters/FrequencyRecord.h"

namespace overta {

inline constexpr std::size_t kAfeBlockSize = 2048;

inline constexpr std::size_t kAfeLength = 0x000;
inline constexpr std::size_t kAfeCheckWord = 0x002;
inline constexpr std::size_t kAfeVersion = 0x005;
inline constexpr std::size_t kAfeFlags = 0x008;
inline constexpr std::size_t kAfeRxChipCount = 0x00F;
inline constexpr std::size_t kAfeTxChipCount = 0x010;
inline constexpr std::size_t kAfeFrequencyCount = 0x011;
inline constexpr std::size_t kAfeTxRanges = 0x016;
inline constexpr std::size_t kAfeRxRanges = 0x01C;
inline constexpr std::size_t kAfeScanSelectors = 0x024;
inline constexpr std::size_t kAfeReferenceLevel = 0x02C;
inline constexpr std::size_t kAfeRxLevels = 0x02E;
inline constexpr std::size_t kAfeExcitationAmplitude = 0x03D;
inline constexpr std::size_t kAfeEdgeReferences = 0x052;
inline constexpr std::size_t kAfeGainCodes = 0x192;
inline constexpr std::size_t kAfeFrequencyRecords = 0x1AB;

inline constexpr std::size_t kAfeMaxRxChips = 4;
inline constexpr std::size_t kAfeMaxTxChips = 3;
inline constexpr std::size_t kAfeMaxFrequencies = 20;
inline constexpr std::size_t kAfeEdgeReferenceCount = 4;

// The check word covers bytes 4..L-1; lengths outside this range expect 0.
inline constexpr std::uint16_t kAfeMinLength = 4;
inline constexpr std::uint16_t kAfeMaxLength = 2046;
inline constexpr std::uint16_t kAfeCheckSeed = 0x55;

inline constexpr std::uint8_t kAfeFlagPerChipCalibration = 0x01;
inline constexpr std::uint8_t kAfeFlagReferenceCaptured = 0x02;
inline constexpr std::uint8_t kAfeFlagWaveformBit7 = 0x10;

static_assert(kAfeFrequencyRecords + kFrequencyRecordSize * kAfeMaxFrequencies <= kAfeBlockSize);

using AfeBlockBytes = std::array<std::uint8_t, kAfeBlockSize>;

struct ChannelRange {
    std::uint8_t first = 0;
    std::uint8_t last = 0;

    bool operator==(const ChannelRange&) const = default;
};

struct AfeParameterBlock {
    std::uint16_t length = 0;
    std::uint16_t checkWord = 0;
    std::uint8_t version = 0;
    std::uint8_t flags = 0;
    std::uint8_t rxChipCount = 0;
    std::uint8_t txChipCount = 0;
    std::uint8_t frequencyCount = 0;
    std::array<ChannelRange, kAfeMaxTxChips> txRanges{};
    std::array<ChannelRange, kAfeMaxRxChips> rxRanges{};
    std::array<std::uint8_t, 7> scanSelectors{};
    std::int16_t referenceLevel = 0;
    std::array<std::int16_t, kAfeMaxRxChips> rxLevels{};
    std::uint8_t excitationAmplitude = 0;
    std::array<std::int16_t, kAfeEdgeReferenceCount> edgeReferences{};
    std::array<std::uint8_t, kAfeMaxRxChips> gainCodes{};
    std::array<FrequencyRecord, kAfeMaxFrequencies> records{};

    // The block as it was decoded; source of every byte no field names.
    AfeBlockBytes bytes{};

    std::size_t RxChips() const { return std::min<std::size_t>(rxChipCount, kAfeMaxRxChips); }
    std::size_t TxChips() const { return std::min<std::size_t>(txChipCount, kAfeMaxTxChips); }
    std::size_t Frequencies() const { return std::min<std::size_t>(frequencyCount, kAfeMaxFrequencies); }

    bool operator==(const AfeParameterBlock&) const = default;
};

AfeParameterBlock DecodeAfeParameterBlock(std::span<const std::uint8_t, kAfeBlockSize> bytes);
// The block's bytes with every field written over them. The check word is
// written as the field holds it; WriteAfeParameterBlock recomputes it.
AfeBlockBytes EncodeAfeParameterBlock(const AfeParameterBlock& block);

// The check word the block's bytes should carry at offset 2: 0x55 plus the
// bytes at offsets 4..L-1 (modulo 65536), with L the length at offset 0;
// 0 when L is outside 4..2046.
std::uint16_t AfeBlockCheckWord(std::span<const std::uint8_t, kAfeBlockSize> bytes);

// True when the check word stored at offset 2 is the expected one.
bool AfeBlockCheckWordValid(std::span<const std::uint8_t, kAfeBlockSize> bytes);

}  // namespace overta
