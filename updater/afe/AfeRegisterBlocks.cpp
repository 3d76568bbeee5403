/*
 * Builds the byte images that register writes send to the front-end chips: three control blocks,
 * two of them patched with a gain code or with scan settings, a chip's four window bytes, and the
 * excitation samples. Every function works only from its arguments, with no device access and no
 * shared state. The two builders that return an optional refuse input rather than truncate it.
 * AfeRegisterIo.cpp pairs these bytes with register addresses.
 */
#include "updater/afe/AfeRegisterBlocks.h"

#include <algorithm>
#include <cmath>

namespace overta {

namespace {
constexpr std::uint8_t kMultiplierMask = 0x07;
constexpr unsigned kDefaultMultiplier = 3;
constexpr std::size_t kControlGain = 8;
constexpr std::size_t kScanControlB = 3;
constexpr std::size_t kScanControlA = 11;
constexpr std::size_t kScanWaveform = 12;
constexpr std::size_t kScanSampleTotal = 13;
constexpr std::uint8_t kScanControlAFlag = 0x80;
constexpr std::uint8_t kScanControlBFlags = 0xC0;
constexpr unsigned kScanSamplesPerStep = 3;
}  // namespace

AfeControlBlock GainSearchControlBlock() {
    return {0x35, 0x35, 0x14, 0xDF, 0x00, 0x2A, 0x6B, 0x00, 0x80, 0x00, 0x00, 0x8A, 0x8C, 0x30, 0xE0, 0x00};
}

AfeControlBlock LevelControlBlock(std::uint8_t gainCode) {
    AfeControlBlock block{0x35, 0x35, 0x94, 0xCF, 0x00, 0x00, 0x41, 0x09, 0x00, 0x00, 0x00, 0x8A, 0x8C, 0x30, 0x60, 0x00};
    block[kControlGain] = gainCode;
    return block;
}

AfeControlBlock ScanControlBlock(std::uint8_t controlA, std::uint8_t controlB, std::uint8_t waveformCode) {
    AfeControlBlock block{0x35, 0x75, 0x13, 0x00, 0x00, 0x40, 0x41, 0x0F, 0x80, 0x00, 0x00, 0x00, 0x00, 0x00, 0x20, 0x00};
    block[kScanControlB] = static_cast<std::uint8_t>(controlB | kScanControlBFlags);
    block[kScanControlA] = static_cast<std::uint8_t>(controlA | kScanControlAFlag);
    block[kScanWaveform] = waveformCode;
    // Example: W = 0x8C gives 0x0C = 12 samples per step, so M = 36. W = 0xFF gives 3·127 = 381,
    // which is stored as 125.
    block[kScanSampleTotal] =
        static_cast<std::uint8_t>(kScanSamplesPerStep * (waveformCode & kRecordSampleCountMask));
    return block;
}

std::optional<std::vector<std::uint8_t>> ExcitationSamples(const ExcitationSetting& setting) {
    unsigned k = setting.multiplierCode & kMultiplierMask;
    // Example: kGainSearchExcitation has 0x14 & 7 = 4 and 0x8C & 0x7F = 12, so m = 48 samples. A
    // sample code of 0x7F with k = 3 needs 381 samples and is refused.
    if (k == 0) k = kDefaultMultiplier;
    const unsigned n = std::max<unsigned>(setting.sampleCode & kRecordSampleCountMask, kMinExcitationSamples);
    const unsigned m = k * n;
    if (m > kAfeWaveformCapacity) return std::nullopt;
    std::vector<std::uint8_t> samples(m, setting.amplitude);
    if (!setting.flat) {
        for (unsigned i = 0; i < m; ++i) {
            // i runs only up to m − 1, so the argument stays below 3.1416 and below π, and no
            // sample goes negative. The cast to int truncates, so the first sample is always 0.
            const double value = std::sin(i * kHalfSineSpan / m) * setting.amplitude;
            samples[i] = static_cast<std::uint8_t>(static_cast<int>(value));
        }
    }
    return samples;
}

std::optional<AfeChannelWindow> ChannelWindowBytes(ChannelRange range, bool firstFlag, bool endFlag,
                                                   std::uint8_t windowByte, std::uint8_t compensatedGain,
                                                   std::uint8_t gainCode) {
    // Example: range 40..43 gives end 43, not 44. A range of 43..43 also gives end 43 and is
    // accepted, because first equals end. A first channel of 44 is refused.
    const int end = std::min<int>(range.last + 1, kAfeWindowEndLimit);
    if (range.first > end) return std::nullopt;
    return AfeChannelWindow{static_cast<std::uint8_t>(range.first | (firstFlag ? kAfeWindowFlag : 0)),
                            static_cast<std::uint8_t>(end | (endFlag ? kAfeWindowFlag : 0)),
                            static_cast<std::uint8_t>(compensatedGain | windowByte), gainCode};
}

}  // namespace overta
