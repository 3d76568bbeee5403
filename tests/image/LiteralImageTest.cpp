// One small image of every layout the readers take, written out byte by byte
// with its sums, check words and CRC worked out from the file format alone,
// not by the project's own writer or sums. The other image tests build their
// images with the writer, which shares the readers' offsets and seeds: a
// wrong offset or seed in both would go unseen there, and cannot here. Each
// image is read by the real reader and every field the read yields is
// compared with a value written out below.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <span>
#include <vector>

#include "tests/image/ImageFixtures.h"
#include "tests/support/TestFolder.h"

namespace overta::image::test {
namespace {

// The 6100 family's old header layout (.ovtp). The header is 33 bytes long,
// so everything from the check word on reads as zero (no extension records)
// and the main record starts at offset 33.
constexpr std::uint8_t kOldLayoutImage[] = {
    // header length 33; "KORU LOADER BIN" and its zero byte
    0x21, 0x4B, 0x4F, 0x52, 0x55, 0x20, 0x4C, 0x4F, 0x41, 0x44, 0x45, 0x52, 0x20, 0x42, 0x49, 0x4E,
    0x00,
    // main record count 1; main record sum 0x0000B918; not used
    0x01, 0x00, 0x18, 0xB9, 0x00, 0x00, 0x00, 0x00,
    // record data size 32; not used; code length 1; firmware CRC 0x5AC3
    0x20, 0x00, 0x00, 0x00, 0x01, 0x00, 0xC3, 0x5A,
    // main record 0 (offset 33: the header ends at its length): page 0x00, block 0x00; data; checksum 0xFC, length 32
    0x00, 0x00,
    0x10, 0x17, 0x1E, 0x26, 0x2F, 0x38, 0x41, 0x4A, 0x54, 0x5F, 0x6A, 0x75, 0x80, 0x8C, 0x99, 0xA6,
    0xB3, 0xC0, 0xCE, 0xDD, 0xEC, 0xFB, 0x0A, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E, 0x70, 0x83, 0x96, 0xA9,
    0xFC, 0x20,
};

// The 6800 family's new header layout (.68p), customer 2. The extra-record
// flag is set, but only the 4500 family reads an extra record: the main
// records follow the header directly.
constexpr std::uint8_t kNewLayoutImage[] = {
    // header length 54; series '3'; model "ab1" ending at a zero byte; version "2.0a"
    0x36, 0x33, 0x61, 0x62, 0x31, 0x00, 0x32, 0x2E, 0x30, 0x61,
    // interface 'I'; touch '5'; not used (0xC3: -61 to the check word); customer 2; not used (0x80: -128)
    0x49, 0x35, 0xC3, 0x02, 0x00, 0x00, 0x80,
    // main record count 2; main record sum 0x0000CE90; not used
    0x02, 0x00, 0x90, 0xCE, 0x00, 0x00, 0x00, 0x00,
    // record data size 32; not used; code length 2; firmware CRC 0x1E2D
    0x20, 0x00, 0x00, 0x00, 0x02, 0x00, 0x2D, 0x1E,
    // header check word 0xAC04; extra-record flag set (read only for the 4500 family)
    0x04, 0xAC, 0x01,
    // extension table counts and sums, extension record count: all 0
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00,
    // main record 0 (offset 54): page 0x00, block 0x00; data; checksum 0xBC, length 32
    0x00, 0x00,
    0x21, 0x2E, 0x3B, 0x49, 0x58, 0x67, 0x76, 0x85, 0x95, 0xA6, 0xB7, 0xC8, 0xD9, 0xEB, 0xFE, 0x11,
    0x24, 0x37, 0x4B, 0x60, 0x75, 0x8A, 0x9F, 0xB5, 0xCC, 0xE3, 0xFA, 0x11, 0x29, 0x42, 0x5B, 0x74,
    0xBC, 0x20,
    // main record 1 (offset 90): page 0x00, block 0x01; data; checksum 0x9C, length 20
    0x00, 0x01,
    0x9C, 0xA1, 0xA6, 0xAC, 0xB3, 0xBA, 0xC1, 0xC8, 0xD0, 0xD9, 0xE2, 0xEB, 0xF4, 0xFE, 0x09, 0x14,
    0x1F, 0x2A, 0x36, 0x43, 0x50, 0x5D, 0x6A, 0x78, 0x87, 0x96, 0xA5, 0xB4, 0xC4, 0xD5, 0xE6, 0xF7,
    0x9C, 0x14,
};

// The 4500 family (.45p), no customer, with the 5-byte extra record between
// the header and the main records; its count byte is at the largest allowed.
constexpr std::uint8_t k4500Image[] = {
    // header length 54; series ';'; model "k450"; version "1.02"
    0x36, 0x3B, 0x6B, 0x34, 0x35, 0x30, 0x31, 0x2E, 0x30, 0x32,
    // interface 'C'; touch 'a'; not used; customer 'X' 'X' (none); not used
    0x43, 0x61, 0x00, 0x58, 0x58, 0x00, 0x00,
    // main record count 1; main record sum 0x0000BAD8; not used
    0x01, 0x00, 0xD8, 0xBA, 0x00, 0x00, 0x00, 0x00,
    // record data size 32; not used; code length 1; firmware CRC 0x7781
    0x20, 0x00, 0x00, 0x00, 0x01, 0x00, 0x81, 0x77,
    // header check word 0xAD03; extra-record flag set
    0x03, 0xAD, 0x01,
    // extension table counts and sums, extension record count: all 0
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00,
    // extra record (offset 54): count 5, value 0x00000020
    0x05, 0x20, 0x00, 0x00, 0x00,
    // main record 0 (offset 59): page 0x00, block 0x00; data; checksum 0x5C, length 32
    0x00, 0x00,
    0x45, 0x50, 0x5B, 0x67, 0x74, 0x81, 0x8E, 0x9B, 0xA9, 0xB8, 0xC7, 0xD6, 0xE5, 0xF5, 0x06, 0x17,
    0x28, 0x39, 0x4B, 0x5E, 0x71, 0x84, 0x97, 0xAB, 0xC0, 0xD5, 0xEA, 0xFF, 0x15, 0x2C, 0x43, 0x5A,
    0x5C, 0x20,
};

// The 6820 family (.682p), customer 178 (the last of the table), with all
// four extension tables. Table 3's count and sum come after table 4's in the
// header, and table 3 holds two records to table 4's one, so a reader that
// took either pair from the other's place would fill them differently and
// fail their sums. One record with a wrong checksum is dropped on the way;
// one good record is left over once every table is full. Series '8' shows
// the firmware CRC plus table 1's sum, table 2's sum as the parameter CRC and
// the sums of tables 4 and 3 as the parameter version.
constexpr std::uint8_t kExtensionTablesImage[] = {
    // header length 54; series '8'; model "e820"; version "3.10"
    0x36, 0x38, 0x65, 0x38, 0x32, 0x30, 0x33, 0x2E, 0x31, 0x30,
    // interface 'U'; touch 'A'; not used; customer 178; not used
    0x55, 0x41, 0x00, 0xB2, 0x00, 0x00, 0x00,
    // main record count 1; main record sum 0x0000BB98; not used
    0x01, 0x00, 0x98, 0xBB, 0x00, 0x00, 0x00, 0x00,
    // record data size 32; not used; code length 1; firmware CRC 0xF00D
    0x20, 0x00, 0x00, 0x00, 0x01, 0x00, 0x0D, 0xF0,
    // header check word 0xAC3D; extra-record flag clear
    0x3D, 0xAC, 0x00,
    // table 1: count 1, sum 0xB914; table 2: count 1, sum 0xBB34
    0x01, 0x00, 0x14, 0xB9, 0x01, 0x00, 0x34, 0xBB,
    // table 4: count 1, sum 0xBAB4; table 3: count 2, sum 0xCA34; 7 extension records
    0x01, 0x00, 0xB4, 0xBA, 0x02, 0x00, 0x34, 0xCA, 0x07, 0x00,
    // main record 0 (offset 54): page 0x00, block 0x00; data; checksum 0x3C, length 32
    0x00, 0x00,
    0x68, 0x6B, 0x6E, 0x72, 0x77, 0x7C, 0x81, 0x86, 0x8C, 0x93, 0x9A, 0xA1, 0xA8, 0xB0, 0xB9, 0xC2,
    0xCB, 0xD4, 0xDE, 0xE9, 0xF4, 0xFF, 0x0A, 0x16, 0x23, 0x30, 0x3D, 0x4A, 0x58, 0x67, 0x76, 0x85,
    0x3C, 0x20,
    // extension record 0 (offset 90): table 1: page 0x1C, block 0x00; data; checksum 0x6C, length 32
    0x1C, 0x00,
    0x31, 0x33, 0x35, 0x38, 0x3C, 0x40, 0x44, 0x48, 0x4D, 0x53, 0x59, 0x5F, 0x65, 0x6C, 0x74, 0x7C,
    0x84, 0x8C, 0x95, 0x9F, 0xA9, 0xB3, 0xBD, 0xC8, 0xD4, 0xE0, 0xEC, 0xF8, 0x05, 0x13, 0x21, 0x2F,
    0x6C, 0x20,
    // extension record 1 (offset 126): checksum one off: page 0x1C, block 0x10; data; checksum 0x3D, length 32
    0x1C, 0x10,
    0x77, 0x78, 0x79, 0x7B, 0x7E, 0x81, 0x84, 0x87, 0x8B, 0x90, 0x95, 0x9A, 0x9F, 0xA5, 0xAC, 0xB3,
    0xBA, 0xC1, 0xC9, 0xD2, 0xDB, 0xE4, 0xED, 0xF7, 0x02, 0x0D, 0x18, 0x23, 0x2F, 0x3C, 0x49, 0x56,
    0x3D, 0x20,
    // extension record 2 (offset 162): table 2: page 0x1C, block 0x20; data; checksum 0x6C, length 32
    0x1C, 0x20,
    0x52, 0x56, 0x5A, 0x5F, 0x65, 0x6B, 0x71, 0x77, 0x7E, 0x86, 0x8E, 0x96, 0x9E, 0xA7, 0xB1, 0xBB,
    0xC5, 0xCF, 0xDA, 0xE6, 0xF2, 0xFE, 0x0A, 0x17, 0x25, 0x33, 0x41, 0x4F, 0x5E, 0x6E, 0x7E, 0x8E,
    0x6C, 0x20,
    // extension record 3 (offset 198): table 3: page 0x1C, block 0x40; data; checksum 0x6C, length 32
    0x1C, 0x40,
    0x13, 0x19, 0x1F, 0x26, 0x2E, 0x36, 0x3E, 0x46, 0x4F, 0x59, 0x63, 0x6D, 0x77, 0x82, 0x8E, 0x9A,
    0xA6, 0xB2, 0xBF, 0xCD, 0xDB, 0xE9, 0xF7, 0x06, 0x16, 0x26, 0x36, 0x46, 0x57, 0x69, 0x7B, 0x8D,
    0x6C, 0x20,
    // extension record 4 (offset 234): table 3: page 0x1C, block 0x41; data; checksum 0xDC, length 32
    0x1C, 0x41,
    0xA0, 0xA9, 0xB2, 0xBC, 0xC7, 0xD2, 0xDD, 0xE8, 0xF4, 0x01, 0x0E, 0x1B, 0x28, 0x36, 0x45, 0x54,
    0x63, 0x72, 0x82, 0x93, 0xA4, 0xB5, 0xC6, 0xD8, 0xEB, 0xFE, 0x11, 0x24, 0x38, 0x4D, 0x62, 0x77,
    0xDC, 0x20,
    // extension record 5 (offset 270): table 4: page 0x1C, block 0x60; data; checksum 0x8C, length 32
    0x1C, 0x60,
    0xC8, 0xD6, 0xE4, 0xF3, 0x03, 0x13, 0x23, 0x33, 0x44, 0x56, 0x68, 0x7A, 0x8C, 0x9F, 0xB3, 0xC7,
    0xDB, 0xEF, 0x04, 0x1A, 0x30, 0x46, 0x5C, 0x73, 0x8B, 0xA3, 0xBB, 0xD3, 0xEC, 0x06, 0x20, 0x3A,
    0x8C, 0x20,
    // extension record 6 (offset 306): left over: page 0x1C, block 0x61; data; checksum 0xDC, length 32
    0x1C, 0x61,
    0x05, 0x08, 0x0B, 0x0F, 0x14, 0x19, 0x1E, 0x23, 0x29, 0x30, 0x37, 0x3E, 0x45, 0x4D, 0x56, 0x5F,
    0x68, 0x71, 0x7B, 0x86, 0x91, 0x9C, 0xA7, 0xB3, 0xC0, 0xCD, 0xDA, 0xE7, 0xF5, 0x04, 0x13, 0x22,
    0xDC, 0x20,
};

// The 6600 family's container image (.66p): two code records, two sections
// of one record each, the second with a sum one above its records' (loaded,
// not valid), and descriptor 3 at the end of the file where descriptor 1
// points, with ten other bytes right after descriptor 2. The header holds a
// record count and a sum for a third section beyond the section count.
constexpr std::uint8_t kContainerImage[] = {
    // header size 162; section data offset 102 (sections at 264); not used (0xA5 0xA5 0xA5 0xA5, then zeros)
    0xA2, 0x00, 0x66, 0x00, 0x00, 0x00, 0xA5, 0xA5, 0xA5, 0xA5, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    // not used
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    // container check word 0xCE3F; firmware CRC 0x3C5A; not used; section count 2
    0x3F, 0xCE, 0x5A, 0x3C, 0x00, 0x00, 0x00, 0x00, 0x02, 0x00,
    // record counts: sections 0 and 1 one record each; a count of 3 beyond the section count; the rest 0
    0x01, 0x00, 0x01, 0x00, 0x03, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    // sums: section 0 0xBAA0; section 1 0xBC61 (its records sum to 0xBC60); 0x1234 beyond the count
    0xA0, 0xBA, 0x61, 0xBC, 0x34, 0x12, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    // descriptor 1 (offset 162): kind 1, size 10, count 1, position 254 (descriptor 3 at 336)
    0x01, 0x00, 0x0A, 0x00, 0x01, 0x00, 0xFE, 0x00, 0x00, 0x00,
    // descriptor 2 (offset 172): kind 2, size 36, count 2, position 110 (code records at 192)
    0x02, 0x00, 0x24, 0x00, 0x02, 0x00, 0x6E, 0x00, 0x00, 0x00,
    // not used: not descriptor 3, which lies where descriptor 1 says
    0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE,
    // code record 0 (offset 192): page 0x00, block 0x00; data; checksum 0xDC, length 32
    0x00, 0x00,
    0x66, 0x6B, 0x70, 0x76, 0x7D, 0x84, 0x8B, 0x92, 0x9A, 0xA3, 0xAC, 0xB5, 0xBE, 0xC8, 0xD3, 0xDE,
    0xE9, 0xF4, 0x00, 0x0D, 0x1A, 0x27, 0x34, 0x42, 0x51, 0x60, 0x6F, 0x7E, 0x8E, 0x9F, 0xB0, 0xC1,
    0xDC, 0x20,
    // code record 1 (offset 228): page 0x00, block 0x01; data; checksum 0xEC, length 32
    0x00, 0x01,
    0xE1, 0xEB, 0xF5, 0x00, 0x0C, 0x18, 0x24, 0x30, 0x3D, 0x4B, 0x59, 0x67, 0x75, 0x84, 0x94, 0xA4,
    0xB4, 0xC4, 0xD5, 0xE7, 0xF9, 0x0B, 0x1D, 0x30, 0x44, 0x58, 0x6C, 0x80, 0x95, 0xAB, 0xC1, 0xD7,
    0xEC, 0x20,
    // section 0 record 0 (offset 264): page 0x08, block 0x00; data; checksum 0x3C, length 32
    0x08, 0x00,
    0x3A, 0x41, 0x48, 0x50, 0x59, 0x62, 0x6B, 0x74, 0x7E, 0x89, 0x94, 0x9F, 0xAA, 0xB6, 0xC3, 0xD0,
    0xDD, 0xEA, 0xF8, 0x07, 0x16, 0x25, 0x34, 0x44, 0x55, 0x66, 0x77, 0x88, 0x9A, 0xAD, 0xC0, 0xD3,
    0x3C, 0x20,
    // section 1 record 0 (offset 300): page 0x08, block 0x20; data; checksum 0x8C, length 32
    0x08, 0x20,
    0x8F, 0x9B, 0xA7, 0xB4, 0xC2, 0xD0, 0xDE, 0xEC, 0xFB, 0x0B, 0x1B, 0x2B, 0x3B, 0x4C, 0x5E, 0x70,
    0x82, 0x94, 0xA7, 0xBB, 0xCF, 0xE3, 0xF7, 0x0C, 0x22, 0x38, 0x4E, 0x64, 0x7B, 0x93, 0xAB, 0xC3,
    0x8C, 0x20,
    // descriptor 3 (offset 336): kind 3, size 10, count 4, position 0x12
    0x03, 0x00, 0x0A, 0x00, 0x04, 0x00, 0x12, 0x00, 0x00, 0x00,
};

enum class Area { Main, Extension, Code, Section };

// A record of the file (its offset) that the read must leave in a slot.
struct Placed {
    Area area;
    std::size_t table;  // extension table 0..3 or section; 0 otherwise
    std::size_t slot;
    std::size_t at;
};

struct SectionState {
    std::uint16_t sum;
    bool valid;
};

struct LiteralImage {
    const char* fileName;
    std::span<const std::uint8_t> bytes;
    int familyCode;
    std::optional<ImageLayout> layout;  // none for the container
    std::size_t headerLength;           // the block header's L; the container's 162
    ImageTexts texts;
    std::array<std::uint8_t, kExtraRecordSize> extraRecord;  // 9s: what the image held before the read
    std::size_t mainRecordsRead;
    std::size_t extensionRecordsRead;
    std::size_t extensionRecordsDropped;
    std::array<std::uint16_t, 4> extensionTableFilled;
    std::size_t codeRecordsRead;
    std::size_t sectionsRead;
    std::vector<Placed> records;
    std::vector<SectionState> sections;         // sections 0, 1, 2
    std::array<std::size_t, 3> descriptorsAt;  // container: file offsets of descriptors 1, 2, 3
    std::vector<CheckOutcome> checks;
};

constexpr std::array<std::uint8_t, kExtraRecordSize> kHeldBefore{9, 9, 9, 9, 9};

std::vector<LiteralImage> Images() {
    return {
        {"old.ovtp", kOldLayoutImage, 4, ImageLayout::Old, 33,
         {"Unknown", "Unknown", "Unknown", "Unknown", "Unknown", "0x5AC3", std::nullopt, std::nullopt},
         kHeldBefore, 1, 0, 0, {0, 0, 0, 0}, 0, 0,
         {{Area::Main, 0, 0, 33}},
         {}, {},
         {{"main records", true, "1 read of 1"},
          {"main record sum", true, "stored 0x0000B918, computed 0x0000B918"}}},
        {"new.68p", kNewLayoutImage, 6, ImageLayout::New, 54,
         {"PCAP6800 SERIES", "AB1 (C2)", "2.0A", "I2C", "5", "0x1E2D", std::nullopt, std::nullopt},
         kHeldBefore, 2, 0, 0, {0, 0, 0, 0}, 0, 0,
         {{Area::Main, 0, 0, 54}, {Area::Main, 0, 1, 90}},
         {}, {},
         {{"header check word", true, "stored 0xAC04, computed 0xAC04"},
          {"main records", true, "2 read of 2"},
          {"main record sum", true, "stored 0x0000CE90, computed 0x0000CE90"}}},
        {"extra.45p", k4500Image, 20, ImageLayout::New, 54,
         {"PCAP4500 SERIES", "K450", "1.02", "Combo", "All Points", "0x7781", std::nullopt, std::nullopt},
         {5, 0x20, 0, 0, 0}, 1, 0, 0, {0, 0, 0, 0}, 0, 0,
         {{Area::Main, 0, 0, 59}},
         {}, {},
         {{"header check word", true, "stored 0xAD03, computed 0xAD03"},
          {"extra record count", true, "5, at most 5"},
          {"main records", true, "1 read of 1"},
          {"main record sum", true, "stored 0x0000BAD8, computed 0x0000BAD8"}}},
        // CRC text 0xF00D + 0xB914 = 0x1A921; version "%02d.%02d" of 0xBAB4 and 0xCA34.
        {"tables.682p", kExtensionTablesImage, 12, ImageLayout::New, 54,
         {"PCAP6820 SERIES", "E820 (C178)", "3.10", "USB", "All Points", "0xA921", "0xBB34", "47796.51764"},
         kHeldBefore, 1, 7, 1, {1, 1, 2, 1}, 0, 0,
         {{Area::Main, 0, 0, 54},
          {Area::Extension, 0, 0, 90},
          {Area::Extension, 1, 0, 162},
          {Area::Extension, 2, 0, 198},
          {Area::Extension, 2, 1, 234},
          {Area::Extension, 3, 0, 270}},
         {}, {},
         {{"header check word", true, "stored 0xAC3D, computed 0xAC3D"},
          {"extension table 1 records", true, "1 good of 1"},
          {"extension table 1 sum", true, "stored 0xB914, computed 0xB914"},
          {"extension table 2 records", true, "1 good of 1"},
          {"extension table 2 sum", true, "stored 0xBB34, computed 0xBB34"},
          {"extension table 3 records", true, "2 good of 2"},
          {"extension table 3 sum", true, "stored 0xCA34, computed 0xCA34"},
          {"extension table 4 records", true, "1 good of 1"},
          {"extension table 4 sum", true, "stored 0xBAB4, computed 0xBAB4"},
          {"main records", true, "1 read of 1"},
          {"main record sum", true, "stored 0x0000BB98, computed 0x0000BB98"}}},
        {"container.66p", kContainerImage, 5, std::nullopt, 162,
         {"Unknown", "Unknown", "Unknown", "Unknown", "Unknown", "0x3C5A", std::nullopt, std::nullopt},
         kHeldBefore, 0, 0, 0, {0, 0, 0, 0}, 2, 2,
         {{Area::Code, 0, 0, 192}, {Area::Code, 0, 1, 228}, {Area::Section, 0, 0, 264}, {Area::Section, 1, 0, 300}},
         {{0xBAA0, true}, {0xBC60, false}, {0, false}},
         {162, 172, 336},
         {{"section count", true, "2, at least 1"},
          {"descriptor 1", true, "kind 1 size 10, expected kind 1 size 10"},
          {"descriptor 2", true, "kind 2 size 36, expected kind 2 size 36"},
          {"section 0 sum", true, "stored 0xBAA0, computed 0xBAA0: valid"},
          {"section 1 sum", true, "stored 0xBC61, computed 0xBC60: not valid, will be skipped"},
          {"container check word", true, "stored 0xCE3F, computed 0xCE3F"}}},
    };
}

// What an earlier image left behind, which the read must replace or keep as
// the format says: the block header is zeroed beyond L, the extra record
// kept unless read, the container's sections cleared.
void FillWithAnEarlierImage(FirmwareImage& image) {
    image.blockHeader.fill(0xEE);
    image.extraRecord = kHeldBefore;
    image.sections[2].valid = true;
    image.sections[2].sum = 0x7777;
    image.sections[2].records[0][0] = 0xEE;
}

std::span<const std::uint8_t, kFlashRecordSize> Slot(const FirmwareImage& image, const Placed& placed) {
    switch (placed.area) {
        case Area::Main: return image.mainRecords[placed.slot];
        case Area::Extension: return image.extensionTables[placed.table][placed.slot];
        case Area::Code: return image.codeRecords[placed.slot];
        case Area::Section: break;
    }
    return image.sections[placed.table].records[placed.slot];
}

std::vector<std::uint8_t> Bytes(std::span<const std::uint8_t> bytes, std::size_t at, std::size_t count) {
    const auto from = bytes.subspan(at, count);
    return {from.begin(), from.end()};
}

void ExpectTexts(const ImageTexts& got, const ImageTexts& expected) {
    EXPECT_EQ(got.seriesText, expected.seriesText);
    EXPECT_EQ(got.modelText, expected.modelText);
    EXPECT_EQ(got.versionText, expected.versionText);
    EXPECT_EQ(got.interfaceText, expected.interfaceText);
    EXPECT_EQ(got.touchText, expected.touchText);
    EXPECT_EQ(got.crcText, expected.crcText);
    EXPECT_EQ(got.parameterCrcText, expected.parameterCrcText);
    EXPECT_EQ(got.parameterVersionText, expected.parameterVersionText);
}

// Read from a file, as the update tool reads them, and from memory, as the
// fuzz targets do.
TEST(LiteralImage, EveryLayoutYieldsTheFieldsWrittenOutForIt) {
    const std::filesystem::path folder = overta::testing::MakeTestFolder("literal-image");
    for (const LiteralImage& c : Images()) {
        const std::filesystem::path path = folder / c.fileName;
        {
            std::ofstream out(path, std::ios::binary);
            out.write(reinterpret_cast<const char*>(c.bytes.data()), static_cast<std::streamsize>(c.bytes.size()));
        }
        for (const bool fromFile : {true, false}) {
            SCOPED_TRACE(std::string(c.fileName) + (fromFile ? " from its file" : " from memory"));
            auto image = NewImage();
            FillWithAnEarlierImage(*image);
            const bool block = c.layout.has_value();
            ImageReadResult result;
            if (block) {
                BlockReadOptions options;
                options.familyCode = c.familyCode;
                options.customerNames = CustomerTable();
                SpanSource memory(c.bytes);
                result = fromFile ? ReadBlockImageFile(path.string(), options, *image) : ReadBlockImage(memory, options, *image);
            } else {
                SpanSource memory(c.bytes);
                result = fromFile ? ReadContainerImageFile(path.string(), *image) : ReadContainerImage(memory, *image);
            }
            ASSERT_TRUE(result.ok) << result.reason;
            EXPECT_EQ(result.failure, ReadFailure::None);
            EXPECT_EQ(result.reason, "");
            EXPECT_EQ(result.layout, c.layout);
            EXPECT_FALSE(result.headerCheckWordFailed);
            ASSERT_TRUE(result.texts);
            ExpectTexts(*result.texts, c.texts);

            EXPECT_EQ(result.mainRecordsRead, c.mainRecordsRead);
            EXPECT_EQ(result.extensionRecordsRead, c.extensionRecordsRead);
            EXPECT_EQ(result.extensionRecordsDropped, c.extensionRecordsDropped);
            EXPECT_EQ(result.extensionTableFilled, c.extensionTableFilled);
            EXPECT_EQ(result.codeRecordsRead, c.codeRecordsRead);
            EXPECT_EQ(result.sectionsRead, c.sectionsRead);
            EXPECT_EQ(image->extraRecord, c.extraRecord);
            for (const Placed& placed : c.records) {
                const auto slot = Slot(*image, placed);
                EXPECT_EQ(std::vector<std::uint8_t>(slot.begin(), slot.end()), Bytes(c.bytes, placed.at, kFlashRecordSize))
                    << "record at offset " << placed.at;
            }

            if (block) {
                std::vector<std::uint8_t> header = Bytes(c.bytes, 0, c.headerLength);
                header.resize(kBlockHeaderCapacity, 0);  // zero beyond L
                EXPECT_EQ(std::vector<std::uint8_t>(image->blockHeader.begin(), image->blockHeader.end()), header);
            } else {
                EXPECT_EQ(std::vector<std::uint8_t>(image->containerHeader.begin(), image->containerHeader.end()),
                          Bytes(c.bytes, 0, c.headerLength));
                std::vector<std::uint8_t> descriptors;
                for (std::size_t at : c.descriptorsAt) {
                    const std::vector<std::uint8_t> one = Bytes(c.bytes, at, kDescriptorSize);
                    descriptors.insert(descriptors.end(), one.begin(), one.end());
                }
                EXPECT_EQ(std::vector<std::uint8_t>(image->descriptors.begin(), image->descriptors.end()), descriptors);
                // A container read leaves the block header alone.
                EXPECT_EQ(image->blockHeader[0], 0xEE);
                for (std::size_t j = 0; j < c.sections.size(); ++j) {
                    EXPECT_EQ(image->sections[j].sum, c.sections[j].sum) << "section " << j;
                    EXPECT_EQ(image->sections[j].valid, c.sections[j].valid) << "section " << j;
                }
                EXPECT_EQ(image->sections[2].records[0][0], 0);  // cleared, and no record read into it
            }

            ASSERT_EQ(result.checks.size(), c.checks.size());
            for (std::size_t i = 0; i < c.checks.size(); ++i) {
                EXPECT_EQ(result.checks[i].name, c.checks[i].name);
                EXPECT_EQ(result.checks[i].passed, c.checks[i].passed) << c.checks[i].name;
                EXPECT_EQ(result.checks[i].detail, c.checks[i].detail) << c.checks[i].name;
            }
        }
    }
    std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace overta::image::test
