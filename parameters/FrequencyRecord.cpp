/*
 * Moves the named fields of an 81-byte frequency record between bytes and struct. Decode fills a
 * fresh record. Encode writes into the caller's buffer in place, which is why it takes a writable
 * span and never touches the unnamed bytes.
 */
#include "parameters/FrequencyRecord.h"

namespace overta {

FrequencyRecord DecodeFrequencyRecord(std::span<const std::uint8_t, kFrequencyRecordSize> bytes) {
    FrequencyRecord record;
    // Each byte is copied whole, and kRecordMultiplierMask and kRecordSampleCountMask are not
    // applied here, so high bits survive a round trip.
    record.clockCode = bytes[kRecordClockCode];
    record.multiplier = bytes[kRecordMultiplier];
    record.waveformCode = bytes[kRecordWaveformCode];
    record.differenceShift = bytes[kRecordDifferenceShift];
    for (std::size_t j = 0; j < kFrequencySubSteps; ++j) {
        // Sub-step j starts at byte 8 + 4j, so j = 6 starts at 32 and the last sub-step ends at
        // byte 35.
        const std::size_t at = kRecordSubSteps + kRecordSubStepSize * j;
        record.subSteps[j] = {bytes[at], bytes[at + 1], bytes[at + 2], bytes[at + 3]};
    }
    return record;
}

void EncodeFrequencyRecord(const FrequencyRecord& record,
                           std::span<std::uint8_t, kFrequencyRecordSize> bytes) {
    bytes[kRecordClockCode] = record.clockCode;
    bytes[kRecordMultiplier] = record.multiplier;
    bytes[kRecordWaveformCode] = record.waveformCode;
    bytes[kRecordDifferenceShift] = record.differenceShift;
    for (std::size_t j = 0; j < kFrequencySubSteps; ++j) {
        const std::size_t at = kRecordSubSteps + kRecordSubStepSize * j;
        const FrequencySubStep& step = record.subSteps[j];
        bytes[at] = step.controlA;
        bytes[at + 1] = step.controlB;
        bytes[at + 2] = step.window;
        bytes[at + 3] = step.baseGain;
    }
}

}  // namespace overta
