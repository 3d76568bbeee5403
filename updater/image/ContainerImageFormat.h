// Layout of a container image file (.66p, the 6600 family).
//
//   offset width field
//     0   2  header size, signed: 80 or 162 (only 162 has its sections programmed)
//     2   4  section data offset, counted from the header size
//    72   2  container check word
//    74   2  firmware CRC
//    80   2  section count, 1..20
//    82  40  record count of each section, 20 words
//   122  40  sum of each section, 20 words
//   162  10  descriptor 1: kind 1, size 10; position + 82 = file offset of descriptor 3
//   172  10  descriptor 2: kind 2, size 36; count = code records; position + 82 = their file offset
//
// A descriptor is kind (2 bytes), size (2), count (2), position (4).
// Descriptor 3 only enters the container check word. The sections follow one
// another from file offset (header size + section data offset).
//
// Container check word = ByteSum16 seeded 0xAA55 over every code record,
// continued over descriptors 1, 2 and 3. Section sum = ByteSum16 seeded
// 0xAA55 over the section's records; a wrong section sum marks the section
// not valid without failing the read.
#pragma once

#include <cstddef>
#include <cstdint>

namespace overta::image {

constexpr std::size_t kContainerHeaderSize = 162;
constexpr std::size_t kContainerHeaderSizeAt = 0;
constexpr std::size_t kSectionDataOffsetAt = 2;
constexpr std::size_t kContainerCheckWordAt = 72;
constexpr std::size_t kContainerFirmwareCrcAt = 74;
constexpr std::size_t kSectionCountAt = 80;
constexpr std::size_t kSectionRecordCountAt = 82;
constexpr std::size_t kSectionSumAt = 122;
constexpr std::int16_t kContainerHeaderWithSections = 162;
constexpr std::int16_t kContainerHeaderWithoutSections = 80;

constexpr std::size_t kDescriptorSize = 10;
constexpr std::size_t kDescriptorCount = 3;
constexpr std::size_t kDescriptorKindAt = 0;
constexpr std::size_t kDescriptorSizeAt = 2;
constexpr std::size_t kDescriptorCountAt = 4;
constexpr std::size_t kDescriptorPositionAt = 6;
constexpr std::size_t kDescriptor1At = 162;
constexpr std::size_t kDescriptor2At = 172;
// A descriptor position counts from file offset 82.
constexpr std::uint32_t kDescriptorPositionBase = 82;
constexpr std::uint16_t kDescriptor1Kind = 1;
constexpr std::uint16_t kDescriptor1Size = 10;
constexpr std::uint16_t kDescriptor2Kind = 2;
constexpr std::uint16_t kDescriptor2Size = 36;

constexpr std::uint16_t kContainerSumSeed = 0xAA55;

}  // namespace overta::image
