/*
 * Converts the 2048-byte front-end parameter block to and from its field struct, and computes its
 * check word. Decode keeps a copy of the raw bytes. Encode starts from that copy and writes each
 * field over it, so bytes no field names survive a decode, edit and encode round trip. The check
 * word is a seeded byte sum over the region bounded by the stored length, compared with the word
 * stored at offset 2.
 */
#include "parameters/AfeParameterBlock.h"

#include "parameters/ByteSum16.h"
#include "platform/LittleEndian.h"

namespace overta {

namespace {

std::size_t RecordOffset(std::size_t f) {
    // Record f starts 81·f bytes after 0x1AB (427): f = 19 starts at 427 + 1539 = 1966, and its 81
    // bytes end at 2046, inside the 2048-byte block.
    return kAfeFrequencyRecords + kFrequencyRecordSize * f;
}

}  // namespace

AfeParameterBlock DecodeAfeParameterBlock(std::span<const std::uint8_t, kAfeBlockSize> bytes) {
    AfeParameterBlock block;
    // The raw bytes are kept first so that Encode can carry through every byte no field names.
    std::copy(bytes.begin(), bytes.end(), block.bytes.begin());
    block.length = platform::GetU16(bytes, kAfeLength);
    block.checkWord = platform::GetU16(bytes, kAfeCheckWord);
    block.version = bytes[kAfeVersion];
    block.flags = bytes[kAfeFlags];
    block.rxChipCount = bytes[kAfeRxChipCount];
    block.txChipCount = bytes[kAfeTxChipCount];
    block.frequencyCount = bytes[kAfeFrequencyCount];
    for (std::size_t t = 0; t < kAfeMaxTxChips; ++t) {
        // Ranges are consecutive (first, last) byte pairs: Tx chip t sits at 0x016 + 2t, so chip 2
        // reads 0x01A and 0x01B.
        block.txRanges[t] = {bytes[kAfeTxRanges + 2 * t], bytes[kAfeTxRanges + 2 * t + 1]};
    }
    for (std::size_t r = 0; r < kAfeMaxRxChips; ++r) {
        block.rxRanges[r] = {bytes[kAfeRxRanges + 2 * r], bytes[kAfeRxRanges + 2 * r + 1]};
        // rxLevels are signed 16-bit little-endian values at 0x02E + 2r; r = 3 reads bytes 0x034
        // and 0x035.
        block.rxLevels[r] = platform::GetS16(bytes, kAfeRxLevels + 2 * r);
        block.gainCodes[r] = bytes[kAfeGainCodes + r];
    }
    for (std::size_t j = 0; j < block.scanSelectors.size(); ++j) {
        block.scanSelectors[j] = bytes[kAfeScanSelectors + j];
    }
    block.referenceLevel = platform::GetS16(bytes, kAfeReferenceLevel);
    block.excitationAmplitude = bytes[kAfeExcitationAmplitude];
    for (std::size_t e = 0; e < kAfeEdgeReferenceCount; ++e) {
        block.edgeReferences[e] = platform::GetS16(bytes, kAfeEdgeReferences + 2 * e);
    }
    for (std::size_t f = 0; f < kAfeMaxFrequencies; ++f) {
        // subspan(...).first<kFrequencyRecordSize>() yields a fixed-size span, which
        // DecodeFrequencyRecord takes; the header's static_assert keeps the last slot inside the
        // block.
        block.records[f] = DecodeFrequencyRecord(
            bytes.subspan(RecordOffset(f)).first<kFrequencyRecordSize>());
    }
    return block;
}

AfeBlockBytes EncodeAfeParameterBlock(const AfeParameterBlock& block) {
    // Starting from block.bytes rather than a fresh array is what preserves unnamed bytes.
    AfeBlockBytes out = block.bytes;
    std::span<std::uint8_t, kAfeBlockSize> bytes(out);
    platform::PutU16(bytes, kAfeLength, block.length);
    platform::PutU16(bytes, kAfeCheckWord, block.checkWord);
    bytes[kAfeVersion] = block.version;
    bytes[kAfeFlags] = block.flags;
    bytes[kAfeRxChipCount] = block.rxChipCount;
    bytes[kAfeTxChipCount] = block.txChipCount;
    bytes[kAfeFrequencyCount] = block.frequencyCount;
    for (std::size_t t = 0; t < kAfeMaxTxChips; ++t) {
        bytes[kAfeTxRanges + 2 * t] = block.txRanges[t].first;
        bytes[kAfeTxRanges + 2 * t + 1] = block.txRanges[t].last;
    }
    for (std::size_t r = 0; r < kAfeMaxRxChips; ++r) {
        bytes[kAfeRxRanges + 2 * r] = block.rxRanges[r].first;
        bytes[kAfeRxRanges + 2 * r + 1] = block.rxRanges[r].last;
        platform::PutS16(bytes, kAfeRxLevels + 2 * r, block.rxLevels[r]);
        bytes[kAfeGainCodes + r] = block.gainCodes[r];
    }
    for (std::size_t j = 0; j < block.scanSelectors.size(); ++j) {
        bytes[kAfeScanSelectors + j] = block.scanSelectors[j];
    }
    platform::PutS16(bytes, kAfeReferenceLevel, block.referenceLevel);
    bytes[kAfeExcitationAmplitude] = block.excitationAmplitude;
    for (std::size_t e = 0; e < kAfeEdgeReferenceCount; ++e) {
        platform::PutS16(bytes, kAfeEdgeReferences + 2 * e, block.edgeReferences[e]);
    }
    for (std::size_t f = 0; f < kAfeMaxFrequencies; ++f) {
        EncodeFrequencyRecord(block.records[f],
                              bytes.subspan(RecordOffset(f)).first<kFrequencyRecordSize>());
    }
    return out;
}

std::uint16_t AfeBlockCheckWord(std::span<const std::uint8_t, kAfeBlockSize> bytes) {
    const std::uint16_t length = platform::GetU16(bytes, kAfeLength);
    // Out-of-range lengths give 0 instead of a sum: L = 2 or L = 3000 yields 0, so such a block
    // whose stored check word is 0 still counts as valid.
    if (length < kAfeMinLength || length > kAfeMaxLength) {
        return 0;
    }
    // With L = 6 the span is bytes 4 and 5; if they hold 0x10 and 0x20, the word is 0x55 + 0x30 =
    // 0x85.
    return ByteSum16(kAfeCheckSeed, bytes.subspan(kAfeMinLength, length - kAfeMinLength));
}

bool AfeBlockCheckWordValid(std::span<const std::uint8_t, kAfeBlockSize> bytes) {
    // The stored word sits at offsets 2 and 3, before the summed region that starts at offset 4,
    // so it never feeds into its own expected value.
    return platform::GetU16(bytes, kAfeCheckWord) == AfeBlockCheckWord(bytes);
}

}  // namespace overta
