// Reading a block image into a FirmwareImage.
//
// The read follows the file in order: the header length byte (above 54
// refuses), the L header bytes (zero beyond L), the layout (old layout: fixed
// texts; new layout: check word and texts, then the caller's own header
// check), the extra record (4500 family only, count byte at most 5), the main
// records, the extension records (a record whose checksum is wrong is
// dropped, the others go through ExtensionFill), then the checks: every
// non-empty extension table full and matching its sum, all main records
// present, and the main record sum.
//
// Beyond what the format itself checks, a file is refused when it cannot be
// held: a record data size S above 32, more than 7168 main records or more
// than 32 records in an extension table; these are found before any record
// is read. A table that ends up holding fewer good records than its count is
// refused too, rather than checked over whatever its slots held before.
//
// Records of S + 4 bytes with S below 32 are kept at the start of their
// 36-byte slot with the rest of the slot zero, and the main record sum covers
// the S + 4 bytes of each, as in the file.
#pragma once

#include <functional>
#include <string>

#include "updater/image/ByteSource.h"
#include "updater/image/FirmwareImage.h"
#include "updater/image/ImageReadResult.h"

namespace overta::image {

struct BlockReadOptions {
    int familyCode = 0;  // the family code of the file's extension; 20 reads the extra record
    CustomerNames customerNames;
    // Called with the layout once the header is in (before the checks).
    std::function<void(ImageLayout)> onLayout;
    // Called after a new-layout header passed its check word; false refuses
    // the image (the update page runs its compatibility checks here).
    std::function<bool(const ImageTexts&)> acceptHeader;
    ReadMode mode = ReadMode::StopAtFirstFailure;
};

ImageReadResult ReadBlockImage(ByteSource& source, const BlockReadOptions& options, FirmwareImage& image);
ImageReadResult ReadBlockImageFile(const std::string& path, const BlockReadOptions& options, FirmwareImage& image);

}  // namespace overta::image
