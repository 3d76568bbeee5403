#include "updater/image/ImageSums.h"

#include <algorithm>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "updater/afe/ByteSum16.h"
#include "updater/image/BlockImageFormat.h"

static_assert(overta::image::kImageChecksumSeed == 0xAA55);
#include "updater/image/ContainerImageFormat.h"

namespace overta::image {

std::uint32_t ImageChecksum32(std::span<const std::uint8_t> bytes, std::uint32_t sum) {
    // The main record area is up to 258 KiB and is summed on every read, so
    // the sum runs 16 bytes at a time where the processor has SSE2 (the
    // sum-of-absolute-differences against zero adds 8 bytes into a 64-bit
    // lane), else 8 bytes at a time in four 16-bit lanes of a 64-bit word,
    // folded before a lane can overflow (at most 510 per word: 128 words).
    std::uint64_t total = sum;
    std::size_t i = 0;
#if defined(__SSE2__)
    __m128i lanes = _mm_setzero_si128();
    const __m128i zero = _mm_setzero_si128();
    for (; bytes.size() - i >= 16; i += 16) {
        const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes.data() + i));
        lanes = _mm_add_epi64(lanes, _mm_sad_epu8(chunk, zero));
    }
    std::uint64_t halves[2];
    _mm_storeu_si128(reinterpret_cast<__m128i*>(halves), lanes);
    total += halves[0] + halves[1];
#endif
    constexpr std::uint64_t kEvenBytes = 0x00FF00FF00FF00FFull;
    while (bytes.size() - i >= 8) {
        std::uint64_t lanes16 = 0;
        const std::size_t words = std::min<std::size_t>((bytes.size() - i) / 8, 128);
        for (std::size_t w = 0; w < words; ++w, i += 8) {
            std::uint64_t word;
            std::memcpy(&word, bytes.data() + i, 8);
            lanes16 += (word & kEvenBytes) + ((word >> 8) & kEvenBytes);
        }
        for (int lane = 0; lane < 4; ++lane) total += (lanes16 >> (16 * lane)) & 0xFFFF;
    }
    for (; i < bytes.size(); ++i) total += bytes[i];
    return static_cast<std::uint32_t>(total);
}

std::uint16_t HeaderCheckWord(std::span<const std::uint8_t> header) {
    unsigned sum = kHeaderCheckWordSeed;
    for (std::size_t i = 0; i < kHeaderCheckedBytes; ++i) sum += static_cast<unsigned>(static_cast<std::int8_t>(header[i]));
    return static_cast<std::uint16_t>(sum & 0xFFFF);
}

std::uint16_t ExtensionTableSum(std::span<const std::uint8_t> tableRecordBytes) {
    return ByteSum16(kExtensionSumSeed, tableRecordBytes);
}

std::uint16_t ContainerCheckWord(std::span<const std::uint8_t> codeRecordBytes,
                                 std::span<const std::uint8_t> descriptorBytes) {
    return ByteSum16(ByteSum16(kContainerSumSeed, codeRecordBytes), descriptorBytes);
}

std::uint16_t SectionSum(std::span<const std::uint8_t> sectionRecordBytes) {
    return ByteSum16(kContainerSumSeed, sectionRecordBytes);
}

}  // namespace overta::image
