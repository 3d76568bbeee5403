// FrequencyRecord: one of the up to 20 per-frequency records of the AFE
// parameter block, 81 bytes.
//
//   offset  width   field
//   0       u8      clockCode        clock-divider code (KV8350SetFrequency)
//   1       u8      multiplier       low 3 bits: samples-per-step multiplier k
//   2       u8      waveformCode     low 7 bits: excitation sample count n
//   3       u8      differenceShift  right shift of raw differences
//   4..7            not used by the tools
//   8 + 4j  4 × u8  sub-step j = 0..6: controlA, controlB, window, baseGain
//   36..80          not used by the tools
//
// Only the named fields are decoded; encoding writes them over an existing
// record's bytes, so the unused bytes pass through untouched.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace overta {

inline constexpr std::size_t kFrequencyRecordSize = 81;
inline constexpr std::size_t kFrequencySubSteps = 7;

inline constexpr std::size_t kRecordClockCode = 0;
inline constexpr std::size_t kRecordMultiplier = 1;
inline constexpr std::size_t kRecordWaveformCode = 2;
inline constexpr std::size_t kRecordDifferenceShift = 3;
inline constexpr std::size_t kRecordSubSteps = 8;
inline constexpr std::size_t kRecordSubStepSize = 4;

inline constexpr std::uint8_t kRecordMultiplierMask = 0x07;
inline constexpr std::uint8_t kRecordSampleCountMask = 0x7F;

struct FrequencySubStep {
    std::uint8_t controlA = 0;
    std::uint8_t controlB = 0;
    std::uint8_t window = 0;
    std::uint8_t baseGain = 0;

    bool operator==(const FrequencySubStep&) const = default;
};

struct FrequencyRecord {
    std::uint8_t clockCode = 0;
    std::uint8_t multiplier = 0;
    std::uint8_t waveformCode = 0;
    std::uint8_t differenceShift = 0;
    std::array<FrequencySubStep, kFrequencySubSteps> subSteps{};

    bool operator==(const FrequencyRecord&) const = default;
};

FrequencyRecord DecodeFrequencyRecord(std::span<const std::uint8_t, kFrequencyRecordSize> bytes);
// Writes the named fields into `bytes`; every other byte keeps its value.
void EncodeFrequencyRecord(const FrequencyRecord& record,
                           std::span<std::uint8_t, kFrequencyRecordSize> bytes);

}  // namespace overta
