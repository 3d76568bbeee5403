// Building image files of every family: block images (old or new header
// layout, the four extension tables, the extra record of the 4500 family)
// and container images (80- or 162-byte header, sections).
//
// An image built here carries the firmware identity of the simulated
// controller's convention, so that a controller flashed with it reports what
// the image says:
//   - the payload fills rows 0, 1, 2, ... (32 bytes a row, the last row
//     padded with 0xFF), followed by the two identity rows, as the main
//     records (block image) or code records (container);
//   - the code length is the number of those rows for block-image loaders
//     (header word 29), their byte count modulo 65536 for the container
//     loader (its binary check takes descriptor 2's count × 32), and their
//     byte count for the 4500 loader (the extra record's 32-bit value);
//   - the firmware CRC (header word 31, container word 74) is the CRC of the
//     code area without the identity rows, and the identity carries the same
//     CRC;
//   - for series '6'..'9', whose header also shows the parameter CRC and
//     version, the identity carries what the header shows: the parameter CRC
//     is word 42, the version major and minor the low bytes of words 46 and
//     50. Those words hold the requested values when their extension table
//     is empty, else the table's sum. Other series carry the requested
//     values in the identity only.
// Extension table t (0..3) record k sits at row 0x1C00 + 32 t + k and
// container section j record k at row 0x0800 + 32 j + k, above the largest
// code area of their format, so they never enter the code CRC.
//
// When extension tables 1 and 2 are both empty and table 3 or 4 is not, the
// readers' fill rule stores the first good extension record nowhere; the
// writer then puts a filler record first so that the tables come out whole.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "sim/FirmwareConvention.h"
#include "updater/image/ImageFamilies.h"
#include "updater/image/ImageReadResult.h"

namespace overta::image {

constexpr std::uint16_t kExtensionRowBase = 0x1C00;
constexpr std::uint16_t kSectionRowBase = 0x0800;
constexpr std::size_t kIdentityRowCount = 2;
// The most code rows a payload may take: the identity rows follow it in the
// same record area.
constexpr std::size_t kMaxBlockPayloadRows = kMainRecordCapacity - kIdentityRowCount;
constexpr std::size_t kMaxContainerPayloadRows = kCodeRecordCapacity - kIdentityRowCount;

struct ImageSpec {
    ImageFamily family;
    std::vector<std::uint8_t> payload;  // the code, without identity rows

    // Block images.
    ImageLayout layout = ImageLayout::New;
    std::optional<char> seriesCode;     // default: the family's
    std::string model = "P001";         // at most 4 characters in the header
    std::string version = "1.00";       // at most 4 characters in the header
    char interfaceCode = 'U';
    char touchCode = 'A';
    std::optional<std::uint16_t> customerIndex;  // nullopt writes 'X' 'X': no customer
    std::array<std::uint16_t, 4> extensionCounts{};  // tables 1..4, at most 32 each
    std::uint8_t extraRecordCount = 1;   // the 4500 family's extra record count byte

    // Identity.
    std::optional<std::string> identityModel;  // default: the model text, upper-cased
    std::uint8_t kernelVersion = 1;
    std::uint16_t parameterCrc = 0;
    std::uint8_t parameterMajor = 0;
    std::uint8_t parameterMinor = 0;

    // Container images.
    std::int16_t containerHeaderSize = 162;                  // 80 or 162
    std::vector<std::uint16_t> sectionRecordCounts{1};       // 1..20 sections, at most 32 records each
};

struct BuiltImage {
    std::vector<std::uint8_t> bytes;
    sim::FirmwareIdentity identity;
    std::uint16_t firmwareCrc = 0;
    std::uint32_t codeLength = 0;  // in the family's loader unit
    std::size_t codeRows = 0;      // main or code records, identity rows included
};

struct BuildResult {
    std::optional<BuiltImage> image;
    std::string error;  // why no image can be built from the request; empty on success
};

BuildResult BuildImage(const ImageSpec& spec);

// Deterministic filler bytes (for test images and `ovimage build --records`).
std::vector<std::uint8_t> PatternBytes(std::size_t count, std::uint32_t seed);

// CRC-16 of the code area made of `rows` consecutive FlashRecords starting at
// row 0, skipping identity rows: what the loader's binary check computes.
std::uint16_t CodeAreaCrc(std::span<const std::uint8_t> recordBytes);

}  // namespace overta::image
