// Layout of a block image file (.ovtp, .68p, .34p, .681p, .682p, .341p,
// .342p, .86p, .45p).
//
// The file starts with a header of L bytes (byte 0 is L, at most 54); the
// fields at offsets L and beyond read as zero. Two header layouts share the
// numeric fields:
//   old layout: bytes 1..16 hold "KORU LOADER BIN" and a zero byte;
//   new layout: descriptive bytes 1..14 and a check word at 33.
//
//   offset width field
//    0  1  header length L (0..54)
//    1  1  series code (new)             | 1 16 "KORU LOADER BIN\0" (old)
//    2  4  model code (new)
//    6  4  version (new)
//   10  1  interface code 'U','R','I','C' (new)
//   11  1  touch points; 'a'/'A' all points (new)
//   13  2  customer index; no customer when either byte is 'X' (new)
//   17  2  main record count
//   19  4  main record sum (ImageChecksum32)
//   25  2  record data size S (records are FlashRecords when S is 32)
//   29  2  code length handed to the loader's binary check
//   31  2  firmware CRC
//   33  2  header check word (new; HeaderCheckWord)
//   35  1  extra-record flag
//   36  2  extension table 1 count     38  2  extension table 1 sum
//   40  2  extension table 2 count     42  2  extension table 2 sum
//   44  2  extension table 4 count     46  2  extension table 4 sum
//   48  2  extension table 3 count     50  2  extension table 3 sum
//   52  2  extension record count
//
// After the header, without gaps: the 5-byte extra record (only when the
// flag is set and the family is 4500: a count byte of at most 5 and a 32-bit
// value for the 4500 loader's binary check), the main records, then the
// extension records, each S + 4 bytes.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace overta::image {

constexpr std::size_t kBlockHeaderCapacity = 54;
constexpr std::size_t kHeaderLengthAt = 0;
constexpr std::size_t kOldLayoutTextAt = 1;
constexpr std::string_view kOldLayoutText = "KORU LOADER BIN";
constexpr std::size_t kSeriesCodeAt = 1;
constexpr std::size_t kModelCodeAt = 2;
constexpr std::size_t kModelCodeSize = 4;
constexpr std::size_t kVersionAt = 6;
constexpr std::size_t kVersionSize = 4;
constexpr std::size_t kInterfaceCodeAt = 10;
constexpr std::size_t kTouchPointsAt = 11;
constexpr std::size_t kCustomerIndexAt = 13;
constexpr std::uint8_t kNoCustomerMark = 'X';
constexpr std::size_t kMainRecordCountAt = 17;
constexpr std::size_t kMainRecordSumAt = 19;
constexpr std::size_t kRecordDataSizeAt = 25;
constexpr std::size_t kCodeLengthAt = 29;
constexpr std::size_t kFirmwareCrcAt = 31;
constexpr std::size_t kHeaderCheckWordAt = 33;
constexpr std::size_t kExtraRecordFlagAt = 35;
constexpr std::size_t kExtensionRecordCountAt = 52;

// Count and sum words of extension tables 1..4 (index 0..3). Table 4 sits
// before table 3 in the header.
constexpr std::array<std::size_t, 4> kExtensionCountAt{36, 40, 48, 44};
constexpr std::array<std::size_t, 4> kExtensionSumAt{38, 42, 50, 46};
constexpr std::size_t kExtensionTableCount = 4;

// The check word covers header bytes 0..31: the low byte of the firmware CRC
// is in, its high byte is not.
constexpr std::size_t kHeaderCheckedBytes = 32;
constexpr std::uint16_t kHeaderCheckWordSeed = 0xAA44;
constexpr std::uint32_t kImageChecksumSeed = 0xAA55;
constexpr std::uint16_t kExtensionSumSeed = 0xAA55;

constexpr std::size_t kExtraRecordSize = 5;
constexpr std::size_t kExtraRecordCountAt = 0;
constexpr std::size_t kExtraRecordValueAt = 1;
constexpr std::uint8_t kExtraRecordMaxCount = 5;
// Only the 4500 family's images carry the extra record.
constexpr int kExtraRecordFamilyCode = 20;

// Every record of a file is S + 4 bytes; S above 32 cannot be stored.
constexpr std::size_t kRecordOverhead = 4;
constexpr std::size_t kStandardRecordDataSize = 32;

}  // namespace overta::image
