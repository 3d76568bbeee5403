/*
 * Builds the factory contents of a fresh analog-front-end controller's parameter sections and word
 * tables, and computes the check words they are kept under. Each Factory function fills its data
 * fields first and writes its check word last, so the check covers the final contents. Both
 * section check functions return 0 for a buffer shorter than the section or a length word out of
 * range. FactorySection1 lays out the panel geometry and one record per frequency at the offsets
 * named in ParameterMemory.h, with fixed default levels, gains and sub-steps.
 */
#include "sim/ParameterMemory.h"

#include "platform/LittleEndian.h"

namespace overta::sim {

namespace {
constexpr std::uint16_t kSection1Version = 3;
constexpr std::int16_t kFactoryLevel = 1000;
constexpr std::uint8_t kFactoryAmplitude = 100;
constexpr std::uint8_t kFactoryGain = 8;
constexpr std::uint8_t kFactoryBaseNibble = 8;
}  // namespace

// Adds the bytes 4..L-1 one by one to 0x55, modulo 65536. Bytes 0..3 hold the length and the check
// word itself, so writing the check word never changes the sum. With L = 4 the result is just
// 0x55.
std::uint16_t AfeBlockCheck(std::span<const std::uint8_t> s) {
    if (s.size() < kSection1Size) return 0;
    const std::uint16_t length = platform::GetU16(s, kBlockLengthAt);
    if (length < 4 || length > 2046) return 0;
    std::uint16_t sum = kBlockCheckSeed;
    for (std::size_t i = 4; i < length; ++i) sum = static_cast<std::uint16_t>(sum + s[i]);
    return sum;
}

// Unlike section 1, the sum always runs over the 252 little-endian words at 8..511, whatever the
// length says. The length only decides whether a check is given at all, and bytes 4..7 are never
// summed.
std::uint16_t Section0Check(std::span<const std::uint8_t> s) {
    if (s.size() < kSection0Size) return 0;
    const std::uint16_t length = platform::GetU16(s, kBlockLengthAt);
    if (length < 4 || length > 510) return 0;
    std::uint16_t sum = kBlockCheckSeed;
    for (std::size_t at = 8; at < kSection0Size; at += 2) sum = static_cast<std::uint16_t>(sum + platform::GetU16(s, at));
    return sum;
}

// Stops before index 255, so the stored check word never counts toward itself. The parameter table
// starts at 64 and the frequency table at 0.
std::uint16_t WordTableCheck(const WordTable& table, int first) {
    std::uint16_t sum = kTableCheckSeed;
    for (int i = first; i < kCheckWordIndex; ++i) sum = static_cast<std::uint16_t>(sum + table[static_cast<std::size_t>(i)]);
    return sum;
}

std::vector<std::uint8_t> FactorySection0(bool calibration4) {
    std::vector<std::uint8_t> s(kSection0Size, 0);
    platform::PutU16(s, kBlockLengthAt, 510);
    platform::PutU16(s, kSection0FlagsAt, calibration4 ? kFeatureCalibration4 : 0);
    // Fills 0x10..0x3F with the low byte of offset × 7; for example, offset 0x10 holds 0x70. These
    // bytes lie inside the words Section0Check sums, so the check word is written after them.
    for (std::size_t at = 0x10; at < 0x40; ++at) s[at] = static_cast<std::uint8_t>(at * 7);
    platform::PutU16(s, kBlockCheckAt, Section0Check(s));
    return s;
}

std::vector<std::uint8_t> FactorySection1(const PanelProfile& panel) {
    std::vector<std::uint8_t> s(kSection1Size, 0);
    const std::size_t f = panel.frequencyCount;
    // L is 0x1AB + 81 F, which ends exactly after the last frequency record; for example, F = 4
    // gives 751.
    platform::PutU16(s, kBlockLengthAt, static_cast<std::uint16_t>(kBlockFrequencyRecordsAt + kFrequencyRecordSize * f));
    s[kBlockVersionAt] = kSection1Version;
    s[kBlockRxChipsAt] = panel.rxChips;
    s[kBlockTxChipsAt] = panel.txChips;
    s[kBlockFrequencyCountAt] = panel.frequencyCount;
    for (std::size_t c = 0; c < 3; ++c) {
        s[kBlockTxRangesAt + 2 * c] = panel.txRanges[c][0];
        s[kBlockTxRangesAt + 2 * c + 1] = panel.txRanges[c][1];
    }
    for (std::size_t c = 0; c < 4; ++c) {
        s[kBlockRxRangesAt + 2 * c] = panel.rxRanges[c][0];
        s[kBlockRxRangesAt + 2 * c + 1] = panel.rxRanges[c][1];
        platform::PutU16(s, kBlockChipLevelsAt + 2 * c, static_cast<std::uint16_t>(kFactoryLevel));
        s[kBlockGainCodesAt + c] = kFactoryGain;
    }
    // Sub-steps 0..6 get selectors 1..7.
    for (std::size_t j = 0; j < kSubSteps; ++j) s[kBlockScanSelectorsAt + j] = static_cast<std::uint8_t>(j + 1);
    platform::PutU16(s, kBlockReferenceLevelAt, static_cast<std::uint16_t>(kFactoryLevel));
    s[kBlockAmplitudeAt] = kFactoryAmplitude;
    for (std::size_t r = 0; r < f; ++r) {
        const std::size_t at = kBlockFrequencyRecordsAt + kFrequencyRecordSize * r;
        // Record r gets clock code 20 + 4r (record 3: 32) and sample count 16 + r. Each sub-step j
        // gets control bytes 0x10 + j and 0x20 + j, window 0 and base gain nibble 8.
        s[at + kRecordClockCodeAt] = static_cast<std::uint8_t>(20 + 4 * r);
        s[at + kRecordMultiplierAt] = 3;
        s[at + kRecordSampleCountAt] = static_cast<std::uint8_t>(16 + r);
        s[at + kRecordShiftAt] = 2;
        for (std::size_t j = 0; j < kSubSteps; ++j) {
            const std::size_t sub = at + kRecordSubStepsAt + 4 * j;
            s[sub] = static_cast<std::uint8_t>(0x10 + j);
            s[sub + 1] = static_cast<std::uint8_t>(0x20 + j);
            s[sub + 2] = 0x00;
            s[sub + 3] = kFactoryBaseNibble;
        }
    }
    // Computed last, over every field written above.
    platform::PutU16(s, kBlockCheckAt, AfeBlockCheck(s));
    return s;
}

std::vector<std::uint8_t> FactorySection2() { return std::vector<std::uint8_t>(kSection2Size, 0xFF); }

namespace {
// Words 0..254 come from a fixed recurrence on the seed, taken modulo 65536, so the same seed
// always gives the same table. The check word at 255 is then computed so the table passes
// WordTableCheck.
WordTable FactoryTable(std::uint16_t seed, int first) {
    WordTable t{};
    std::uint16_t v = seed;
    for (std::size_t i = 0; i < 255; ++i) {
        v = static_cast<std::uint16_t>(v * 75 + 74);  // a fixed, spread-out pattern
        t[i] = v;
    }
    t[kCheckWordIndex] = WordTableCheck(t, first);
    return t;
}
}  // namespace

WordTable FactoryParameterTable(std::uint16_t seed) { return FactoryTable(seed, kParameterTableFirst); }
// The seed is xored with a fixed value, so the frequency table differs from the parameter table
// built from the same seed. Its check word covers all words from 0.
WordTable FactoryFrequencyTable(std::uint16_t seed) { return FactoryTable(static_cast<std::uint16_t>(seed ^ 0x5A5A), 0); }

}  // namespace overta::sim
