#include "updater/image/ImageSums.h"

#include <algorithm>
#include <cstring>

#include "updater/afe/ByteSum16.h"
#include "updater/image/BlockImageFormat.h"
#include "updater/image/ContainerImageFormat.h"

namespace overta::image {

std::uint32_t ImageChecksum32(std::span<const std::uint8_t> bytes) {
    // Eight bytes at a time: the bytes are added pairwise into the four
    // 16-bit lanes of a 64-bit word (at most 510 per word, so a lane holds
    // 128 words) and folded into the total every 128 words. A main-record area of 7168 records is
    // summed in a fraction of the time it takes to read it.
    constexpr std::uint64_t kEvenBytes = 0x00FF00FF00FF00FFull;
    std::uint64_t total = kImageChecksumSeed;
    std::size_t i = 0;
    while (bytes.size() - i >= 8) {
        std::uint64_t lanes = 0;
        const std::size_t words = std::min<std::size_t>((bytes.size() - i) / 8, 128);
        for (std::size_t w = 0; w < words; ++w, i += 8) {
            std::uint64_t word;
            std::memcpy(&word, bytes.data() + i, 8);
            lanes += (word & kEvenBytes) + ((word >> 8) & kEvenBytes);
        }
        for (int lane = 0; lane < 4; ++lane) total += (lanes >> (16 * lane)) & 0xFFFF;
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
