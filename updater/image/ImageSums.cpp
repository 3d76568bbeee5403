#include "updater/image/ImageSums.h"

#include <algorithm>
#include <cstring>
#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "updater/image/BlockImageFormat.h"

static_assert(overta::image::kImageChecksumSeed == 0xAA55);
#include "updater/image/ContainerImageFormat.h"

namespace overta::image {

namespace {

// The byte sums behind every check value. The main record area is up to
// 258 KiB and is summed on every read of an image, so the bytes go 64 at a
// time where the processor has AVX2, then 16 at a time with SSE2 (the
// sum-of-absolute-differences against zero adds 8 bytes into a 64-bit lane;
// two lanes in turn so that consecutive additions do not wait on each other),
// then 8 at a time in four 16-bit lanes of a 64-bit word, folded before a
// lane can overflow (at most 510 per word: 128 words), then one by one.
// The 16-bit sums are the low half of the same sum: a byte sum modulo 65536
// is the wide sum truncated.
#if defined(__x86_64__)
// From byte i on, while 64 bytes are left; i ends after the last one taken.
__attribute__((target("avx2"))) std::uint64_t SumAvx2(const std::uint8_t* bytes, std::size_t size, std::size_t& i) {
    __m256i lanesA = _mm256_setzero_si256();
    __m256i lanesB = _mm256_setzero_si256();
    const __m256i zero = _mm256_setzero_si256();
    for (; size - i >= 64; i += 64) {
        const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes + i));
        const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes + i + 32));
        lanesA = _mm256_add_epi64(lanesA, _mm256_sad_epu8(a, zero));
        lanesB = _mm256_add_epi64(lanesB, _mm256_sad_epu8(b, zero));
    }
    std::uint64_t quarters[4];
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(quarters), _mm256_add_epi64(lanesA, lanesB));
    return quarters[0] + quarters[1] + quarters[2] + quarters[3];
}
#endif

// (seed + every byte) modulo 2^32.
std::uint32_t WideByteSum(std::span<const std::uint8_t> bytes, std::uint32_t sum) {
    std::uint64_t total = sum;
    std::size_t i = 0;
#if defined(__x86_64__)
    static const bool hasAvx2 = __builtin_cpu_supports("avx2");
    if (hasAvx2) total += SumAvx2(bytes.data(), bytes.size(), i);
#endif
#if defined(__SSE2__)
    __m128i lanesA = _mm_setzero_si128();
    __m128i lanesB = _mm_setzero_si128();
    const __m128i zero = _mm_setzero_si128();
    for (; bytes.size() - i >= 32; i += 32) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes.data() + i));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes.data() + i + 16));
        lanesA = _mm_add_epi64(lanesA, _mm_sad_epu8(a, zero));
        lanesB = _mm_add_epi64(lanesB, _mm_sad_epu8(b, zero));
    }
    for (; bytes.size() - i >= 16; i += 16) {
        const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes.data() + i));
        lanesA = _mm_add_epi64(lanesA, _mm_sad_epu8(chunk, zero));
    }
    std::uint64_t halves[2];
    _mm_storeu_si128(reinterpret_cast<__m128i*>(halves), _mm_add_epi64(lanesA, lanesB));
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

std::uint16_t ByteSum16Of(std::uint16_t seed, std::span<const std::uint8_t> bytes) {
    return static_cast<std::uint16_t>(WideByteSum(bytes, seed));
}

}  // namespace

std::uint32_t ImageChecksum32(std::span<const std::uint8_t> bytes, std::uint32_t sum) {
    return WideByteSum(bytes, sum);
}

std::uint16_t HeaderCheckWord(std::span<const std::uint8_t> header) {
    unsigned sum = kHeaderCheckWordSeed;
    for (std::size_t i = 0; i < kHeaderCheckedBytes; ++i) sum += static_cast<unsigned>(static_cast<std::int8_t>(header[i]));
    return static_cast<std::uint16_t>(sum & 0xFFFF);
}

std::uint16_t ExtensionTableSum(std::span<const std::uint8_t> tableRecordBytes) {
    return ByteSum16Of(kExtensionSumSeed, tableRecordBytes);
}

std::uint16_t ContainerCheckWord(std::span<const std::uint8_t> codeRecordBytes,
                                 std::span<const std::uint8_t> descriptorBytes) {
    return ByteSum16Of(ByteSum16Of(kContainerSumSeed, codeRecordBytes), descriptorBytes);
}

std::uint16_t SectionSum(std::span<const std::uint8_t> sectionRecordBytes) {
    return ByteSum16Of(kContainerSumSeed, sectionRecordBytes);
}

}  // namespace overta::image
